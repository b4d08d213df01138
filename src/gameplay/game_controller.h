#pragma once
/// The state of one game in the endless scene: its counters, pause and game over, revive, leaving,
/// and the drops that destroyed enemies leave behind.
#include <cstdint>

#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace zo {

/// One per endless scene. Every change of a counter is shown at once by the in-game interface;
/// leaving the game (ExitGame) is the only way its counters reach the progress record. Only this
/// class changes the time scale.
class GameController : public Component {
    ZO_COMPONENT(GameController, Component)
public:
    /// The controller created last; set when it is created.
    inline static Ref<GameController> Instance;

    /// Number of the current wave; the first wave of a game is 1.
    std::int32_t Waves = 0;
    /// Coins collected in this game.
    std::int32_t Coins = 0;
    /// Score earned in this game.
    std::int64_t Score = 0;
    /// Enemy ships destroyed in this game.
    std::int64_t EnemiesKilled = 0;
    /// True between Pause and the end of Continue.
    bool Paused = false;
    /// True from GameOver until Revive.
    bool IsGameOver = false;
    /// Template of the coin that DropCoin creates.
    Ref<GameObject> Coin;
    /// Templates of the three power-up pickups that DropItem chooses from.
    Ref<GameObject> HealItem;
    Ref<GameObject> ShieldItem;
    Ref<GameObject> UpgradeGunsItem;

    void Reflect(FieldVisitor& v) override;
    /// Becomes Instance.
    void Awake() override;
    /// IsGameOver = false and the time scale 1.
    void Start() override;

    /// The same as the start step; for an interface button.
    void StartGame();
    /// Freezes the game (time scale 0) and shows the pause dialog.
    void Pause();
    /// Closes the pause dialog; the game runs again (time scale 1, Paused false) only once the
    /// dialog's closing animation has ended.
    void Continue();
    /// Ends the game: time scale 0, the score offered to the game manager as a best score, and the
    /// game-over dialog. A second call changes nothing.
    void GameOver();
    /// After a rewarded video: removes every bullet, closes the game-over dialog, creates a new
    /// player ship with a full health bar and lets time run. The counters are kept.
    void Revive();
    /// Leaves the game: folds the counters into the progress record once and hands over to the
    /// game manager, which saves and returns to the main scene. Later calls (a second tap while
    /// the main scene loads) do nothing.
    void ExitGame();
    /// Waves += 1, shown at once.
    void AddWave();
    /// Score += score, shown at once. Totals stop at the bounds of their type.
    void AddScore(std::int32_t score);
    /// Coins += amount, shown at once.
    void AddCoins(std::int32_t amount);
    /// EnemiesKilled += count; not shown.
    void AddEnemyKilled(std::int32_t count);
    /// The best single-game score as it stood when this game began.
    std::int64_t BestBeforeGame() const { return _bestBeforeGame; }
    /// This game's score beats the best that stood when it began (a revived game goes on
    /// counting, so its end is judged against the same best).
    bool IsNewBest() const { return Score > _bestBeforeGame; }
    /// Creates a coin worth `amount` at `position`.
    void DropCoin(std::int32_t amount, Vec2 position);
    /// Creates one eligible power-up pickup at `position` (heal while the player is hurt, shield
    /// while it wears none, gun upgrade while a gun can still rise; one of each kind on the field at
    /// most), or a coin worth 1 when none is eligible. Nothing at all without a player ship.
    void DropItem(Vec2 position);

    static void Operations(OperationTable<GameController>& t) {
        t.Add<&GameController::StartGame>("StartGame");
        t.Add<&GameController::Pause>("Pause");
        t.Add<&GameController::Continue>("Continue");
        t.Add<&GameController::ExitGame>("ExitGame");
    }

private:
    void SetTimeScale_(float scale);
    /// Set by the first ExitGame, so that a game's counters are folded in only once.
    bool _exited = false;
    std::int64_t _bestBeforeGame = 0;
};

}  // namespace zo

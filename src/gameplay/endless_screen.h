#pragma once
/// The endless scene's driver: creates the player's ship and starts the next wave whenever the
/// field is clear.
#include "platform/core/game_object.h"

namespace zo {

class EndlessScreen : public Component {
    ZO_COMPONENT(EndlessScreen, Component)
public:
    /// The screen created last; set when it is created.
    inline static Ref<EndlessScreen> Instance;

    /// Becomes Instance.
    void Awake() override;
    /// Creates the player's ship and starts the music.
    void Start() override;
    /// The wave check: starts the next wave once the game is running, the spawner is idle and no
    /// enemy ship is left.
    void Update() override;

    /// Creates the player's ship from the selected ship entry, unless one exists. In joystick
    /// control mode the ship loses its automatic fire (the fire axis fires) and moves at speed 5.
    /// The shield bar takes the ship's colour.
    void SpawnPlayer();

private:
    /// Counts the wave up and has the spawner place it, unless a wave is still being placed.
    void SpawnEnemies_();
};

}  // namespace zo

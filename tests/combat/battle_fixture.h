#pragma once
// A real World with the game's collision layers, a camera over the play field, and small ship,
// gun and bullet templates made in code; the game manager is wired on demand with a key-value
// store in a fresh temporary directory and the offline game-services client.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "combat/bullet.h"
#include "combat/gun.h"
#include "platform/core/camera.h"
#include "platform/core/log.h"
#include "platform/core/rigidbody.h"
#include "platform/core/world.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/physics_system.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/services/offline_game_services_client.h"
#include "platform/storage/key_value_store.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/text.h"
#include "platform/widgets/ui_image.h"
#include "services/game_manager.h"
#include "support/temp_dir.h"
#include "ui/dialog_controller.h"
#include "ui/game_ui_controller.h"

namespace zo::test {

class Battle : public ::testing::Test {
protected:
    Battle() : dir("battle") {
        physics.LoadLayers(ZO_ASSETS_DIR "/layers.json");
        GameObject& eye = world.CreateObject("camera");
        camera = &eye.AddComponent<Camera>();
        std::string error;
        dot = std::static_pointer_cast<const SpriteShape>(world.assets().Get(world, SpriteAssetType(), "dot", error));
        EXPECT_TRUE(dot) << error;
    }
    ~Battle() override { GameManager::Shutdown(); }

    /// The game manager, wired to a fresh store on first use.
    GameManager& Manager() {
        if (!_managerReady) {
            std::string error;
            _store = KeyValueStore::Open(dir.path(), &error, {.busyTimeout = {}});
            if (!_store) ADD_FAILURE() << error;
            GameManager::Configure(world, *_store, _client, {});
            _managerReady = true;
        }
        return GameManager::Instance();
    }
    KeyValueStore& Store() {
        Manager();
        return *_store;
    }

    /// The in-game display with its texts, bars and two dialogs (closed), made on first use.
    struct HudParts {
        GameUIController* ui = nullptr;
        Text* score = nullptr;
        Text* coins = nullptr;
        Text* wave = nullptr;
        Slider* health = nullptr;
        Slider* shield = nullptr;
        UiImage* shieldFill = nullptr;
        DialogController* pause = nullptr;
        DialogController* gameOver = nullptr;
    };
    HudParts& Hud() {
        if (_hud.ui) return _hud;
        Manager();
        GameObject& root = world.CreateObject("hud");
        _hud.ui = &root.AddComponent<GameUIController>();
        auto text = [&](const char* name) {
            Text& t = world.CreateObject(name, &root).AddComponent<Text>();
            t.text = "authored";
            return &t;
        };
        auto bar = [&](const char* name) {
            Slider& s = world.CreateObject(name, &root).AddComponent<Slider>();
            s.SetValueWithoutNotify(1.0f);
            return &s;
        };
        auto dialog = [&](const char* name) {
            GameObject& d = world.CreateObject(name, &root);
            world.CreateObject("content", &d);
            DialogController& c = d.AddComponent<DialogController>();
            d.SetActive(false);
            return &c;
        };
        _hud.score = text("score");
        _hud.coins = text("coins");
        _hud.wave = text("wave");
        _hud.health = bar("health");
        _hud.shield = bar("shield");
        _hud.shieldFill = &world.CreateObject("shield_fill", &root).AddComponent<UiImage>();
        _hud.pause = dialog("pause_dialog");
        _hud.gameOver = dialog("game_over_dialog");
        GameUIController& ui = *_hud.ui;
        ui.ScoreText = _hud.score;
        ui.CoinsText = _hud.coins;
        ui.WaveText = _hud.wave;
        ui.HealthSlider = _hud.health;
        ui.ShieldSlider = _hud.shield;
        ui.ShieldFill = _hud.shieldFill;
        ui.PauseDialog = _hud.pause;
        ui.GameOverDialog = _hud.gameOver;
        return _hud;
    }

    std::int32_t Layer(std::string_view name) const {
        const std::int32_t layer = world.LayerIndex(name);
        EXPECT_GE(layer, 0) << name;
        return layer;
    }

    /// A ship template of kind T: tagged, on its layer, with a body and a circle trigger.
    template <class T>
    T& ShipTemplate(std::string name, std::string tag, std::string_view layer, float radius = 0.4f) {
        GameObject& tmpl = world.CreateTemplate(std::move(name));
        tmpl.SetTag(std::move(tag));
        tmpl.SetLayer(Layer(layer));
        tmpl.AddComponent<Rigidbody2D>();
        tmpl.AddComponent<CircleCollider2D>().radius = radius;
        return tmpl.AddComponent<T>();
    }

    /// A bullet template on `layer`, visible (so that leaving the view is noticed), with an
    /// optional "particles" trail child.
    GameObject& BulletTemplate(std::string name, std::string_view layer, bool trail = true) {
        GameObject& tmpl = world.CreateTemplate(std::move(name));
        tmpl.SetLayer(Layer(layer));
        tmpl.AddComponent<Bullet>();
        tmpl.AddComponent<SpriteRenderer>().sprite = dot;
        tmpl.AddComponent<CircleCollider2D>().radius = 0.05f;
        if (trail) world.CreateTemplate("particles", &tmpl).AddComponent<ParticleSystem>();
        return tmpl;
    }

    /// A gun of kind G on a child of `ship` (a template), firing copies of `bullet`.
    template <class G>
    G& AddGun(GameObject& ship, GameObject& bullet, std::string name = "gun") {
        G& gun = world.CreateTemplate(std::move(name), &ship).AddComponent<G>();
        gun.Bullet = Ref<GameObject>(&bullet);
        return gun;
    }

    /// A live bullet of the side `tag` at `position`, flying nowhere.
    Bullet& LiveBullet(const GameObject& tmpl, std::string tag, Vec2 position, float damage = 10.0f) {
        GameObject& copy = world.Instantiate(tmpl, Vec3{position.x, position.y, 0.0f}, 0.0f);
        Bullet& bullet = *copy.GetComponent<Bullet>();
        bullet.Initialize(damage, 0.0f, Color::White(), std::move(tag));
        return bullet;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step();
    }
    /// Steps whole frames for `seconds` of time at scale 1.
    void Seconds(double seconds) { Frames(static_cast<int>(std::lround(seconds * 60.0))); }
    double Clock() const { return world.time().time; }

    TempDir dir;
    World world{WorldSettings{ZO_TEST_DATA_DIR "/gameplay", 7}};
    PhysicsSystem physics{world};
    LogCapture log;
    Camera* camera = nullptr;
    std::shared_ptr<const SpriteShape> dot;

private:
    std::optional<KeyValueStore> _store;
    OfflineGameServicesClient _client{world.platformQueue()};
    bool _managerReady = false;
    HudParts _hud;
};

}  // namespace zo::test

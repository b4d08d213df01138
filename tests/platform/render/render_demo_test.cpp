// A whole scene drawn headless: the example sprites, an explosion, bullet trails, text and the
// star field. Writes the picture to $ZO_RENDER_DEMO_PNG when that is set, for looking at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/font_files.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/png_codec.h"
#include "platform/render/sprite_library.h"
#include "platform/render/star_field.h"
#include "platform/render/text_renderer.h"
#include "render_fixture.h"

namespace zo {
namespace {

// The 90 particles fit the pool of 120, so the burst isn't cut. The end colour has zero alpha, so
// particles fade out instead of vanishing at full brightness.
ParticleEmitterSettings Explosion(Color color) {
    ParticleEmitterSettings s;
    s.duration = 0.5f;
    s.burstCount = 90;
    s.maxParticles = 120;
    s.startLifetime = {0.3f, 0.9f};
    s.startSpeed = {0.4f, 3.4f};
    s.startSize = {0.12f, 0.32f};
    s.endSize = 0.3f;
    s.drag = 3.0f;
    s.shapeRadius = 0.1f;
    s.startColor = color;
    s.endColor = {1.0f, 0.55f, 0.35f, 0.0f};
    return s;
}

// The bright flash at the heart of an explosion: a few large, slow, short-lived glows.
ParticleEmitterSettings Flash() {
    ParticleEmitterSettings s;
    s.duration = 0.2f;
    s.burstCount = 6;
    s.maxParticles = 8;
    s.startLifetime = {0.2f, 0.4f};
    s.startSpeed = {0.0f, 0.5f};
    s.startSize = {0.5f, 0.9f};
    s.endSize = 1.3f;
    s.startColor = {1.0f, 0.9f, 0.7f, 0.7f};
    return s;
}

// Emission goes by distance, so the trail is equally dense at any frame rate. The shots below move
// 12 / 60 = 0.2 units a frame, which asks for about 8 particles each time.
ParticleEmitterSettings Trail(Color color) {
    ParticleEmitterSettings s;
    s.looping = true;
    s.rateOverDistance = 40.0f;
    s.startLifetime = {0.25f, 0.4f};
    s.startSpeed = {0.0f, 0.2f};
    s.startSize = {0.1f, 0.16f};
    s.startColor = color;
    s.maxParticles = 64;
    return s;
}

TEST(RenderDemo, DrawsASceneWithSpritesParticlesTextAndStars) {
    auto display = test::MakeHeadless();
    ASSERT_TRUE(display);
    Draw2D& draw = display->Draw();
    SpriteLibrary sprites(test::AssetsDir() + "/sprites");
    std::string error;
    // Find hands back raw pointers that the test never frees; the library stays in scope until the
    // last sprite is drawn.
    const SpriteShape* player = sprites.Find("demo_player_ship", &error);
    const SpriteShape* enemy = sprites.Find("demo_enemy_ship", &error);
    const SpriteShape* bullet = sprites.Find("demo_player_bullet", &error);
    const SpriteShape* enemyBullet = sprites.Find("demo_enemy_bullet", &error);
    const SpriteShape* coin = sprites.Find("demo_coin", &error);
    ASSERT_TRUE(player && enemy && bullet && enemyBullet && coin) << error;
    auto fonts = FindFontFiles("", &error);
    ASSERT_TRUE(fonts) << error;
    // Locals are destroyed in reverse order, so the text renderer goes before the display whose
    // Draw2D it was made with.
    auto text = TextRenderer::Create(draw, *fonts, &error);
    ASSERT_TRUE(text) << error;

    StarField stars;
    // The field is 960 pixels high and shows 10 units, so one unit is 96 pixels.
    const ViewTransform view = ViewTransform::Orthographic(display->PlayFieldViewport(), {0.0f, 0.0f}, 5.0f);
    // Copies of this function share one generator, so all four emitters draw from a single
    // sequence. Changing the order in which they are played or stepped can change the picture.
    auto random = test::SeededRandom(7);
    ParticleEmitter boom(Explosion({1.0f, 0.55f, 0.25f, 1.0f}), random), flash(Flash(), random);
    ParticleEmitter trailA(Trail({0.3f, 0.8f, 1.0f, 0.8f}), random), trailB(Trail({0.3f, 0.8f, 1.0f, 0.8f}), random);
    boom.Play();
    flash.Play();
    trailA.Play();
    trailB.Play();
    // Run a few frames so the explosion spreads and the bullets leave trails behind them.
    Vec2 shotA{-0.3f, -2.2f}, shotB{0.3f, -2.2f};
    // Nine frames are 0.15 s, less than the shortest lifetime of the explosion, flash and trails,
    // so no particle has expired when the scene is drawn. The shots climb 1.8 units, from y = -2.2
    // to -0.4.
    for (int frame = 0; frame < 9; ++frame) {
        const float dt = 1.0f / 60.0f;
        stars.Step(dt);
        boom.Step(dt, {1.3f, 1.6f});
        flash.Step(dt, {1.3f, 1.6f});
        shotA.y += 12.0f * dt;
        shotB.y += 12.0f * dt;
        // The trails are stepped after the shots have moved, so each one ends where its bullet is
        // drawn.
        trailA.Step(dt, shotA);
        trailB.Step(dt, shotB);
    }

    // Later calls paint over earlier ones: stars at the back, trails under their bullets, the
    // explosion above the ships, and the interface last.
    display->BeginFrame();
    stars.Draw(draw, display->PlayFieldViewport());
    trailA.Draw(draw, view);
    trailB.Draw(draw, view);
    bullet->Draw(draw, view, shotA);
    bullet->Draw(draw, view, shotB);
    for (int i = 0; i < 3; ++i)
        enemy->Draw(draw, view, {-1.6f + 1.6f * static_cast<float>(i), 2.9f}, 0.0f, {0.9f, 0.9f});
    enemyBullet->Draw(draw, view, {-1.2f, 1.4f});
    enemyBullet->Draw(draw, view, {0.2f, 0.9f});
    coin->Draw(draw, view, {-1.5f, -0.3f});
    // Narrowed to 0.7 of its width, the coin looks partly turned.
    coin->Draw(draw, view, {-1.0f, 0.2f}, 0.0f, {0.7f, 1.0f});
    player->Draw(draw, view, {0.0f, -3.1f});
    boom.Draw(draw, view);
    flash.Draw(draw, view);

    // A stand-in for the in-game interface.
    const Rect field = display->PlayFieldViewport();
    draw.FillRect({field.x, field.y, field.width, 64.0f}, {0, 0, 0, 110});
    TextStyle score;
    score.size = 30.0f;
    score.weight = FontWeight::Bold;
    score.outline = 2;
    text->Draw("12,480", {field.x + 16.0f, field.y + 14.0f}, score);
    // Copying the score's style keeps its bold weight and outline; only alignment, size and colour
    // change.
    TextStyle wave = score;
    wave.align = TextAlign::Center;
    wave.size = 22.0f;
    wave.color = {0.7f, 0.9f, 1.0f, 1.0f};
    text->Draw("WAVE 7", {field.x + field.width * 0.5f, field.y + 20.0f}, wave);
    // The icon's place is given in pixels, but the sprite needs a world transform. Going to world
    // units and back lands on the same pixel, while the scale of 0.8 still applies to the sprite's
    // own units.
    coin->Draw(
        draw,
        view.ObjectToPixel(view.PixelToWorld({field.x + field.width - 92.0f, field.y + 32.0f}), 0.0f, {0.8f, 0.8f}),
        {255, 255, 255, 255});
    TextStyle coins = score;
    coins.align = TextAlign::Right;
    coins.size = 26.0f;
    coins.color = {1.0f, 0.85f, 0.3f, 1.0f};
    text->Draw("315", {field.x + field.width - 16.0f, field.y + 17.0f}, coins);
    const Rect bar{field.x + 16.0f, field.y + field.height - 36.0f, 200.0f, 16.0f};
    draw.FillRoundedRect(bar, 8.0f, {20, 24, 40, 220});
    // The fill is inset by 2 pixels on each side and is 70 % full: (200 - 4) × 0.7 = 137.2 pixels
    // wide. Its radius is 2 smaller as well, so its corners run parallel to the frame's.
    draw.FillRoundedRect({bar.x + 2.0f, bar.y + 2.0f, (bar.width - 4.0f) * 0.7f, bar.height - 4.0f}, 6.0f,
                         {70, 220, 120, 255});

    const Image image = display->Capture();
    // The picture is written before the colour checks, so it can be looked at even when one of
    // them fails.
    if (const char* out = std::getenv("ZO_RENDER_DEMO_PNG")) {
        ASSERT_TRUE(WritePng(out, image, &error)) << error;
    }

    // The player ship's white nose and the coin's gold are where they were drawn.
    const Vec2 nose = view.WorldToPixel({0.0f, -3.1f + 0.4f});
    // The nose is 0.4 units above the ship's centre, at y = -2.7, which is pixel (270, 739).
    const Rgba8 noseColor = image.At(static_cast<int>(nose.x), static_cast<int>(nose.y));
    EXPECT_GT(noseColor.r + noseColor.g + noseColor.b, 450);
    const Vec2 coinAt = view.WorldToPixel({-1.5f, -0.3f});
    // Ten pixels are about 0.1 units, so the sample stays close to the coin's centre.
    const Rgba8 gold = image.At(static_cast<int>(coinAt.x + 10), static_cast<int>(coinAt.y + 10));
    EXPECT_GT(gold.r, 150);
    // A bright red channel alone would also fit white; the gap to blue is what makes it gold.
    EXPECT_GT(gold.r, gold.b + 80);
    // The explosion glows above the dark sky.
    const Vec2 boomAt = view.WorldToPixel({1.3f, 1.6f});
    const Rgba8 fire = image.At(static_cast<int>(boomAt.x), static_cast<int>(boomAt.y));
    EXPECT_GT(fire.r, 120);
}

}  // namespace
}  // namespace zo

/*
 * Turns a world into plain text and writes it to a file. DescribeFinalState puts down the header
 * lines, then walks the roots, and DescribeObject recurses through the children, appending to one
 * shared string. WriteFinalState builds the whole text before it opens the file.
 */
#include "app/final_state.h"

#include <fmt/format.h>

#include <cstdio>
#include <memory>

#include "combat/ship.h"
#include "gameplay/game_controller.h"
#include "platform/core/file_text.h"
#include "platform/core/world.h"

namespace zo {

namespace {

// "%a": the exact bits of the value, the same text on every C library that follows C99.
std::string Exact(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", value);
    return buffer;
}

void DescribeObject(const GameObject& object, const std::string& parentPath, std::string& out) {
    // An inactive object ends the walk here, so its whole subtree is left out.
    if (!object.activeInHierarchy()) return;
    // A child Gun of the root Ship gets the path Ship/Gun; siblings of one name share a path.
    const std::string path = parentPath.empty() ? object.name() : parentPath + "/" + object.name();
    const Vec3 p = object.position();
    out += fmt::format("object {} {} {} {} {}", path, Exact(p.x), Exact(p.y), Exact(p.z), Exact(object.rotation()));
    if (const Ship* ship = object.GetComponent<Ship>()) out += " health " + Exact(ship->Health);
    out += '\n';
    for (const GameObject* child : object.children()) DescribeObject(*child, path, out);
}

}  // namespace

std::string DescribeFinalState(const World& world) {
    std::string out = fmt::format("scene {}\nframe {}\nclock {}\n", world.activeScene(), world.time().frameCount,
                                  Exact(world.time().time));
    if (const GameController* game = GameController::Instance.get())
        out += fmt::format("game score {} wave {} coins {} kills {} over {}\n", game->Score, game->Waves, game->Coins,
                           game->EnemiesKilled, game->IsGameOver ? "True" : "False");
    for (const GameObject* root : world.roots()) DescribeObject(*root, "", out);
    return out;
}

bool WriteFinalState(const World& world, const std::string& path, std::string* error) {
    const std::string text = DescribeFinalState(world);
    std::string why;
    // unique_ptr skips its deleter for a null pointer, so a failed open never reaches fclose.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFileForWriting(path, "w", why), &std::fclose);
    if (!file) {
        if (error) *error = "cannot write the final state " + path + ": " + why;
        return false;
    }
    // fwrite may only fill the buffer; flushing here brings a write error to light while it can
    // still be reported, since the deleter's fclose result is dropped.
    if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() || std::fflush(file.get()) != 0) {
        if (error) *error = "cannot write the final state " + path;
        return false;
    }
    return true;
}

}  // namespace zo

/*
 * Checks how objects are made from data: templates copied and pooled, scenes loaded at once or
 * over several frames, and faulty files refused with a message that locates the fault. Most tests
 * fetch a template by name, instantiate it and compare the copy's values, children and references
 * with what the template holds. Recorder components log their calls to a journal shared by all
 * tests, which is cleared wherever its lines are counted or indexed. Component types must be
 * registered before any file that names them is read, and a destroyed copy returns to its pool
 * only after a Step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/core/log.h"
#include "platform/core/scene_data.h"
#include "support/temp_dir.h"
#include "support/test_components.h"

namespace zo {
namespace {

using test::Recorder;

class Templates : public ::testing::Test {
protected:
    void SetUp() override {
        // A file that names an unregistered component type is refused, so this has to come before
        // a test asks for "ship" or "small".
        test::RegisterTestComponents();
        Recorder::Journal().clear();
    }
    World world{WorldSettings{ZO_TEST_DATA_DIR "/core", 1}};
};

TEST_F(Templates, CopyIsNamedCloneWithChildrenComponentsAndValues) {
    GameObject& tmpl = world.Template("ship");
    GameObject& copy = world.Instantiate(tmpl, {3, 4, 0}, 0.0f);
    EXPECT_EQ(copy.name(), "ship(Clone)");
    EXPECT_EQ(copy.tag(), "Enemy");
    EXPECT_EQ(copy.position(), Vec3(3, 4, 0));
    ASSERT_EQ(copy.children().size(), 1u);
    GameObject* gun = copy.FindChild("gun");
    ASSERT_NE(gun, nullptr);
    // The copy stands at y = 4 and its scale of 2 doubles the gun's offset of 0.5, which gives 4 +
    // 0.5 * 2 = 5.
    EXPECT_NEAR(gun->position().y, 5.0f, 1e-5f) << "child offset 0.5 under scale 2";
    auto* r = copy.GetComponent<Recorder>();
    EXPECT_EQ(r->Count, 7);
    EXPECT_EQ(r->Other.get(), gun) << "references inside the template point into the copy";
    EXPECT_EQ(r->OtherRecorder.get(), gun->GetComponent<Recorder>());
    EXPECT_EQ(tmpl.GetComponent<Recorder>()->Count, 7);
    EXPECT_FALSE(tmpl.isLive());
}

TEST_F(Templates, CreationRunsInsideTheCopyCallStartLater) {
    GameObject& copy = world.Instantiate(world.Template("ship"));
    EXPECT_EQ(Recorder::Journal(),
              (std::vector<std::string>{"ship:Awake", "ship:OnEnable", "gun:Awake", "gun:OnEnable"}));
    copy.GetComponent<Recorder>()->Count = 99;  // before Start: the caller's change stands
    world.Step();
    EXPECT_EQ(copy.GetComponent<Recorder>()->Count, 99);
    // The four creation lines take indices 0 to 3, so index 4 is the first line that the Step
    // wrote.
    EXPECT_EQ(Recorder::Journal()[4], "ship:Start");
}

TEST_F(Templates, PooledCopiesComeBackFresh) {
    GameObject& tmpl = world.Template("ship");
    GameObject* first = &world.Instantiate(tmpl);
    // Both a field and a child's position are changed, so that a reused copy which was not reset
    // in full would show it.
    first->GetComponent<Recorder>()->Count = 1;
    first->FindChild("gun")->SetLocalPosition({9, 9, 0});
    Ref<GameObject> old(first);
    world.Destroy(*first);
    // Destroy only marks the copy; it can be handed out again once this frame has ended.
    world.Step();
    EXPECT_FALSE(old);
    GameObject& second = world.Instantiate(tmpl);
    EXPECT_FALSE(old) << "a reused object is a new identity";
    EXPECT_EQ(second.GetComponent<Recorder>()->Count, 7);
    EXPECT_EQ(second.FindChild("gun")->localPosition(), Vec3(0, 0.5f, 0));
    EXPECT_EQ(second.GetComponent<Recorder>()->Other.get(), second.FindChild("gun"));
}

// A pool that runs dry after its copies have begun to come back makes spares, so that a burst a
// little larger than any before finds its copies ready; the spares come out as fresh as any.
TEST_F(Templates, PoolGrowsAheadOfANewHighOfLiveCopies) {
    GameObject& tmpl = world.Template("ship");
    std::vector<GameObject*> live;
    for (int i = 0; i < 3; ++i) live.push_back(&world.Instantiate(tmpl));
    EXPECT_EQ(world.PooledCopies(tmpl), 0u) << "no spares before a copy has come back";
    // With the 3 above this makes 23 live copies. All of them are destroyed together, so the pool
    // then holds 23.
    for (int i = 0; i < 20; ++i) live.push_back(&world.Instantiate(tmpl));
    for (GameObject* o : live) world.Destroy(*o);
    world.Step();
    live.clear();
    EXPECT_EQ(world.PooledCopies(tmpl), 23u);

    // The first 23 calls empty the pool. The 24th finds it dry, so a new copy is made along with
    // 24 / 4 = 6 spares.
    for (int i = 0; i < 24; ++i) live.push_back(&world.Instantiate(tmpl));  // one more than ever
    EXPECT_EQ(world.PooledCopies(tmpl), 6u) << "a quarter of the 24 copies made";
    // Clearing after the spares were made means that the six Awake lines counted below can only
    // come from handing them out: a spare does not wake while it waits.
    Recorder::Journal().clear();
    for (int i = 0; i < 6; ++i) {
        GameObject& spare = world.Instantiate(tmpl, {1, 2, 0}, 0.0f);
        Ref<GameObject> ref(&spare);
        EXPECT_TRUE(ref);
        EXPECT_TRUE(spare.isLive());
        EXPECT_EQ(spare.name(), "ship(Clone)");
        EXPECT_EQ(spare.position(), Vec3(1, 2, 0));
        EXPECT_EQ(spare.GetComponent<Recorder>()->Other.get(), spare.FindChild("gun"));
    }
    EXPECT_EQ(world.PooledCopies(tmpl), 0u);
    EXPECT_EQ(std::count(Recorder::Journal().begin(), Recorder::Journal().end(), "ship:Awake"), 6);
}

TEST_F(Templates, PoolRepairsCopiesThatLostOrGainedChildren) {
    GameObject& tmpl = world.Template("ship");
    GameObject& first = world.Instantiate(tmpl);
    GameObject* gun = first.FindChild("gun");
    gun->SetParent(nullptr);  // left behind, like a bullet's trail
    GameObject& extra = world.CreateObject("attached");
    extra.SetParent(&first);  // added at run time, like a shield
    world.Destroy(first);
    // The gun is a root of its own by now, so destroying the first copy does not take it along.
    world.Destroy(*gun);
    world.Step();
    GameObject& second = world.Instantiate(tmpl);
    ASSERT_EQ(second.children().size(), 1u);
    EXPECT_EQ(second.children()[0]->name(), "gun");
    // The reference to the child has to follow the repair as well; one left as it was would still
    // mean the gun that was destroyed.
    EXPECT_EQ(second.GetComponent<Recorder>()->Other.get(), second.children()[0]);
    GameObject& third = world.Instantiate(tmpl);
    EXPECT_EQ(third.children().size(), 1u);
    // Two live copies must not end up sharing one gun after the repair.
    EXPECT_NE(third.children()[0], second.children()[0]);
}

TEST_F(Templates, APooledCopyLeavesBehindWhatWasAttachedBelowItsChildren) {
    GameObject& tmpl = world.Template("ship");
    GameObject& first = world.Instantiate(tmpl);
    GameObject& flash = world.CreateObject("flash");
    flash.SetParent(first.FindChild("gun"));  // added at run time below a child, like a muzzle flash
    // Counted while the ship, its gun and the flash are all live. Destroying the ship takes all
    // three, hence live - 3; the next copy brings back ship and gun, hence live - 1.
    const std::size_t live = world.liveObjectCount();
    world.Destroy(first);
    world.Step();
    EXPECT_EQ(world.liveObjectCount(), live - 3);
    GameObject& second = world.Instantiate(tmpl);
    EXPECT_EQ(world.liveObjectCount(), live - 1) << "the copy comes back without the flash";
    ASSERT_NE(second.FindChild("gun"), nullptr);
    EXPECT_TRUE(second.FindChild("gun")->children().empty());
}

TEST_F(Templates, SceneReferencesResolve) {
    world.LoadSceneNow("small");
    GameObject* holder = world.Find("holder");
    ASSERT_NE(holder, nullptr);
    auto* r = holder->GetComponent<Recorder>();
    EXPECT_EQ(r->Count, 3);
    EXPECT_EQ(r->Other.get(), holder->FindChild("child"));
    auto* spawner = world.Find("spawner")->GetComponent<Recorder>();
    // A reference to a template means the template itself, not a copy of it, and asking for the
    // same name again gives the same object.
    EXPECT_EQ(spawner->Other.get(), &world.Template("ship"));
}

// Each kind of broken file stops loading with one line that names the file, object, component, field.
TEST(SceneData, BrokenFilesNameWhereTheFaultIs) {
    test::RegisterTestComponents();
    struct Case {
        // The text of the whole file, written to disk as it stands.
        const char* scene;
        // A part of the message that must appear; the rest of the message may differ.
        const char* expected;
    };
    // Builds 101 objects, each the only child of the one before, which is one more than the limit
    // of 100. Every level is closed by its own "]}", and the last "]}" closes the outer list and
    // the file's object.
    std::string tooDeep = R"({"objects": [)";
    for (int i = 0; i < 101; ++i) tooDeep += R"({"name": "a", "children": [)";
    for (int i = 0; i < 101; ++i) tooDeep += "]}";
    tooDeep += "]}";
    // The cases point into tooDeep, so it must stay unchanged while they are in use. Two numbers
    // fail at different stages: 1e400 is too large for a double and counts as bad JSON, while 1e39
    // is valid JSON but too large for a float, so its field is named. The last case puts a line
    // break into a field name, which the message must show as a space.
    const Case cases[] = {
        {R"({"objects": [ {"name": "a",}]})", "line 1: not valid JSON"},
        {tooDeep.c_str(), "objects nest more than 100 deep"},
        {R"({"objects": [{"name": "a", "position": [1e400, 0]}]})", "not valid JSON"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})",
         "object 'a', component 'Nope': unknown component type"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "Lable": "x"}]}]})",
         "object 'a', component 'Recorder', field 'Lable': unknown field"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "Count": "3"}]}]})",
         "object 'a', component 'Recorder', field 'Count': expected a whole number, found a text"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "Count": 1e12}]}]})",
         "field 'Count': expected a whole number, found a number"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "Other": {"object": "b/c"}}]}]})",
         "object 'a', component 'Recorder', field 'Other': no object at 'b/c'"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "Other": {"template": "missing"}}]}]})",
         "field 'Other': no template named 'missing'"},
        {R"({"objects": [{"name": "a", "children": [{"name": "b", "components": [{"type": "Recorder", "OtherRecorder": {"object": "a"}}]}]}]})",
         "object 'a/b', component 'Recorder', field 'OtherRecorder': 'a' has no Recorder"},
        {R"({"objects": [{"name": "a", "positon": [1, 2]}]})", "object 'a', field 'positon': unknown field"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "OtherRecorder": null, "Count": 1, "Label": "x", "Other": null}], "scale": [1e39, 1]}]})",
         "object 'a', field 'scale'"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "Lab\nel": "x"}]}]})",
         "field 'Lab el': unknown field"},
    };
    for (const auto& c : cases) {
        test::TempDir dir("scenes");
        std::filesystem::create_directories(dir / "scenes");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the World reads it.
        std::ofstream(dir / "scenes" / "broken.json") << c.scene;
        World w(WorldSettings{dir.path().string(), 1});
        try {
            w.LoadSceneNow("broken");
            // Reached only when nothing was thrown; without it a broken file that loads would pass
            // unnoticed.
            ADD_FAILURE() << "loaded: " << c.scene;
        } catch (const SceneDataError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("broken.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << "one line";
        }
    }
}

// A fault found only while reading the fields, after the objects are built, frees them once.
TEST(SceneData, ATemplateWithABrokenFieldIsRefusedAndFreedOnce) {
    test::RegisterTestComponents();
    test::TempDir dir("templates");
    std::filesystem::create_directories(dir / "templates");
    std::ofstream(dir / "templates" / "broken.json")
        << R"({"name": "ship", "children": [{"name": "gun"}], "components": [{"type": "Recorder", "Other": {"object": "nowhere"}}]})";
    World w(WorldSettings{dir.path().string(), 1});
    // Only the exception is asserted. Objects freed twice could show up as a crash here or when w
    // goes at the end of the test.
    EXPECT_THROW(w.Template("broken"), SceneDataError);
}

TEST(SceneData, TemplatesThatNameEachOtherInACycleAreRefused) {
    test::RegisterTestComponents();
    test::TempDir dir("templates");
    std::filesystem::create_directories(dir / "templates");
    // Writes a template whose gun child refers to the template called `names`, so each call adds
    // one arrow from `name` to `names`.
    const auto write = [&](const char* name, const char* names) {
        std::ofstream(dir / "templates" / (std::string(name) + ".json"))
            << R"({"name": ")" << name
            << R"(", "children": [{"name": "gun", "components": [{"type": "Recorder", "Other": {"template": ")" << names
            << R"("}}]}]})";
    };
    write("ship", "bullet");
    write("bullet", "ship");
    write("selfish", "selfish");
    // Leads into the cycle without being part of it. The expected message therefore starts at
    // bullet, the first template met twice, and leaves escort out.
    write("escort", "bullet");
    write("plain_bullet", "leaf");
    std::ofstream(dir / "templates" / "leaf.json") << R"({"name": "leaf"})";
    World w(WorldSettings{dir.path().string(), 1});
    struct Case {
        const char* name;
        const char* cycle;
    };
    // All cases share one World, so a refused load must leave nothing behind that changes the
    // next: bullet, asked for after ship has failed, still reports a cycle that starts at itself.
    for (const Case c : {Case{"ship", "(ship -> bullet -> ship)"}, Case{"bullet", "(bullet -> ship -> bullet)"},
                         Case{"selfish", "(selfish -> selfish)"}, Case{"escort", "(bullet -> ship -> bullet)"}}) {
        SCOPED_TRACE(c.name);
        try {
            w.Template(c.name);
            ADD_FAILURE() << "loaded";
        } catch (const SceneDataError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.cycle), std::string::npos) << what;
            EXPECT_NE(what.find("in a cycle"), std::string::npos) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << "one line";
        }
    }
    EXPECT_NO_THROW(w.Template("plain_bullet")) << "a chain without a cycle loads";
    // Asking again for a template that has loaded must not be taken for a cycle.
    EXPECT_NO_THROW(w.Template("plain_bullet"));
}

TEST(World, LiveObjectsAreBoundedAndTheTemplateThatMultipliesIsNamed) {
    test::RegisterTestComponents();
    // The last setting bounds the live objects at 20. A copy is two objects, breeder and child, so
    // 10 of the 30 copies fit; the template's own two objects do not count.
    World w(WorldSettings{ZO_TEST_DATA_DIR "/core", 1, 20});
    GameObject& tmpl = w.CreateTemplate("breeder");
    tmpl.AddComponent<Recorder>().Label = "breeder";
    w.CreateTemplate("child", &tmpl);
    // This test has no fixture to clear the journal, and the count below must cover these copies
    // alone.
    Recorder::Journal().clear();
    // Starts after the setup, so that the single line expected below can only come from the copies
    // or the Step.
    LogCapture log;
    for (int i = 0; i < 30; ++i) {
        GameObject& copy = w.Instantiate(tmpl);
        // A refused copy still has its components, so a caller can use the result without checking
        // it.
        EXPECT_TRUE(copy.GetComponent<Recorder>()) << "a copy is always handed out";
    }
    EXPECT_EQ(std::count(Recorder::Journal().begin(), Recorder::Journal().end(), "breeder:Awake"), 10)
        << "copies past the bound never wake";
    w.Step();
    EXPECT_EQ(w.liveObjectCount(), 20u);
    ASSERT_EQ(log.lines.size(), 1u) << "one line, however many copies are refused";
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_NE(log.lines[0].message.find("'breeder'"), std::string::npos) << log.lines[0].message;
}

TEST_F(Templates, AsyncLoadReportsProgressThenReplacesTheScene) {
    world.CreateObject("old");
    auto op = world.LoadSceneAsync("small");
    std::vector<float> progress;
    int frames = 0;
    // The limit of 100 frames turns a load that never finishes into a failure instead of an
    // endless loop.
    while (!op->isDone && frames < 100) {
        world.Step();
        ++frames;
        progress.push_back(op->progress);
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_GE(frames, 3) << "the reading is spread over frames";
    // The last entry belongs to the frame that finished the load, so the loop stops short of
    // holding it to 0.9. The entries before it must never fall back, and the one just before the
    // end must be exactly 0.9.
    for (std::size_t i = 0; i + 1 < progress.size(); ++i) {
        EXPECT_LE(progress[i], 0.9f);
        EXPECT_LE(progress[i], progress[i + 1]);
    }
    EXPECT_FLOAT_EQ(progress[progress.size() - 2], 0.9f);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(world.Find("old"), nullptr);
    EXPECT_NE(world.Find("holder"), nullptr);
}

TEST_F(Templates, BoundOperationsRunByName) {
    world.LoadSceneNow("small");
    GameObject* holder = world.Find("holder");
    OperationBinding b;
    b.target = Ref<GameObject>(holder);
    b.component = &Recorder::StaticType();
    // The operation is looked up by name once and the binding keeps the result; a name that is not
    // found gives null, which the assertion stops before the call.
    b.operation = Recorder::StaticType().FindOperation("SetValue");
    ASSERT_NE(b.operation, nullptr);
    OperationArg arg;
    // The kind tells which member of the argument holds the value, so it is set together with f.
    // Recorder writes the 0.5 as 50.
    arg.kind = OperationArg::Kind::Float;
    arg.f = 0.5f;
    InvokeAll({b}, arg);
    EXPECT_EQ(Recorder::Journal().back(), "holder:Value:50");
}

}  // namespace
}  // namespace zo

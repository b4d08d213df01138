/*
 * Builds small object trees in a World, steps it frame by frame and checks when components wake,
 * start, update and go, and when objects can still be found. Recorder components write the calls
 * they get into one journal, which the tests compare with the expected order. A Ref held across a
 * Step shows whether the object behind it is gone. Immediate effects are checked before the next
 * Step, while destruction needs a Step because it waits for the end of a frame.
 */
#include <gtest/gtest.h>

#include "support/test_components.h"

namespace zo {
namespace {

using test::Recorder;

class Lifecycle : public ::testing::Test {
protected:
    // The journal is shared by every test in the program, so lines left by an earlier one would
    // upset the exact comparisons.
    void SetUp() override { Recorder::Journal().clear(); }
    World world;
    std::vector<std::string>& journal = Recorder::Journal();
};

TEST_F(Lifecycle, AwakeAndEnableAtCreationStartBeforeFirstUpdate) {
    GameObject& o = world.CreateObject("a");
    o.AddComponent<Recorder>();
    EXPECT_EQ(journal, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
    world.Step();
    world.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"r:Awake", "r:OnEnable", "r:Start", "r:Update", "r:Update"}));
}

TEST_F(Lifecycle, DestructionTakesEffectAtTheEndOfTheFrame) {
    GameObject& o = world.CreateObject("a");
    auto& r = o.AddComponent<Recorder>();
    Ref<Recorder> ref(r);
    world.Step();
    world.Destroy(o);
    EXPECT_TRUE(ref) << "still there until the frame ends";
    world.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(journal.back(), "r:OnDestroy");
    EXPECT_EQ(journal[journal.size() - 2], "r:OnDisable");
    EXPECT_EQ(world.Find("a"), nullptr);
}

// The steps run in the order the components came, whatever went before: here an object that
// another part of the program made and removed, or none, must leave the order of a, b, c and d,
// with b gone, the same.
TEST_F(Lifecycle, StepsRunInTheOrderTheirComponentsCameWhateverWasRemoved) {
    for (const bool otherFirst : {false, true}) {
        World w;
        GameObject* other = otherFirst ? &w.CreateObject("other") : nullptr;
        if (other) other->AddComponent<Recorder>().Label = "other";
        std::vector<GameObject*> objects;
        for (const char* label : {"a", "b", "c", "d"}) {
            objects.push_back(&w.CreateObject(label));
            objects.back()->AddComponent<Recorder>().Label = label;
        }
        // This first frame gets Start out of the way, so that the frame compared below holds
        // Update lines alone.
        w.Step();
        if (other) w.Destroy(*other);
        w.Destroy(*objects[1]);
        w.Step();
        // The removals took effect at the end of the frame before, so only the next frame shows
        // the order that is left.
        journal.clear();
        w.Step();
        EXPECT_EQ(journal, (std::vector<std::string>{"a:Update", "c:Update", "d:Update"})) << otherFirst;
    }
}

TEST_F(Lifecycle, DelayedDestructionCountsGameTime) {
    GameObject& o = world.CreateObject("a");
    Ref<GameObject> ref(o);
    world.Destroy(o, 0.5f);
    // A step is 1/60 s: 29 of them make about 0.483 s, still short of 0.5 s, and the 30th reaches
    // it.
    for (int i = 0; i < 29; ++i) world.Step();
    EXPECT_TRUE(ref);
    world.Step();
    EXPECT_FALSE(ref) << "gone on frame 30 = 0.5 s";

    GameObject& frozen = world.CreateObject("b");
    Ref<GameObject> frozenRef(frozen);
    world.Destroy(frozen, 0.1f);
    world.time().timeScale = 0.0f;
    // At normal speed 0.1 s would be over after 6 steps, so 100 steps leave no doubt that the
    // delay follows scaled time.
    for (int i = 0; i < 100; ++i) world.Step();
    EXPECT_TRUE(frozenRef) << "a delay does not pass while time stands still";
}

TEST_F(Lifecycle, DisablingObjectsAndComponents) {
    GameObject& parent = world.CreateObject("parent");
    GameObject& child = world.CreateObject("child", &parent);
    auto& r = child.AddComponent<Recorder>();
    world.Step();
    journal.clear();
    // Only the parent is switched off, yet the child's component must get OnDisable and no Update.
    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    world.Step();
    EXPECT_EQ(journal, std::vector<std::string>{"r:OnDisable"});
    EXPECT_EQ(world.Find("child"), nullptr) << "find by name sees active objects only";
    // Waking the parent gives OnEnable at once and disabling the component gives OnDisable, so the
    // Step that follows has no Update to add. The object itself stays active and can be found
    // again.
    parent.SetActive(true);
    r.SetEnabled(false);
    world.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"r:OnDisable", "r:OnEnable", "r:OnDisable"}));
    EXPECT_EQ(world.Find("child"), &child);
}

TEST_F(Lifecycle, ObjectCreatedInactiveWakesWhenActivated) {
    GameObject& tmpl = world.CreateTemplate("t");
    tmpl.SetActive(false);
    tmpl.AddComponent<Recorder>();
    GameObject& copy = world.Instantiate(tmpl);
    EXPECT_TRUE(journal.empty());
    // The copy took over the template's inactive state, so Awake was held back; it now runs inside
    // this call, without a Step.
    copy.SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
}

TEST_F(Lifecycle, WeakReferencesReadEmptyAfterDestruction) {
    GameObject& a = world.CreateObject("a");
    Ref<GameObject> obj(a);
    Ref<Recorder> comp(a.AddComponent<Recorder>());
    world.Destroy(a);
    world.Step();
    EXPECT_FALSE(obj);
    EXPECT_FALSE(comp);
    EXPECT_EQ(obj.get(), nullptr);
    // A new object taking the same slot is not the old one.
    GameObject& b = world.CreateObject("b");
    EXPECT_FALSE(obj);
    EXPECT_TRUE(Ref<GameObject>(b));
}

TEST_F(Lifecycle, FindByTypeTagAndName) {
    GameObject& a = world.CreateObject("a");
    a.SetTag("Enemy");
    a.AddComponent<Recorder>();
    GameObject& b = world.CreateObject("b");
    b.SetTag("Enemy");
    std::vector<GameObject*> tagged;
    world.FindGameObjectsWithTag("Enemy", tagged);
    EXPECT_EQ(tagged.size(), 2u);
    EXPECT_TRUE(world.AnyOfType<Recorder>());
    a.SetActive(false);
    EXPECT_FALSE(world.AnyOfType<Recorder>()) << "inactive objects are not found";
    EXPECT_EQ(world.FindWithTag("Enemy"), &b);
    b.SetTag("Player");
    EXPECT_EQ(world.FindWithTag("Enemy"), nullptr);
    EXPECT_EQ(world.FindWithTag("Player"), &b);
    world.Destroy(b);
    world.Step();
    EXPECT_EQ(world.FindWithTag("Player"), nullptr);
    a.SetActive(true);
    // The vector still holds both objects from the first search, so the exact match below also
    // shows that a search replaces what was there.
    world.FindGameObjectsWithTag("Enemy", tagged);
    EXPECT_EQ(tagged, std::vector<GameObject*>{&a});
}

TEST_F(Lifecycle, ReparentKeepsWorldPosition) {
    GameObject& parent = world.CreateObject("p");
    parent.SetPosition({2, 3, 0});
    parent.SetLocalScale({2, 2, 1});
    parent.transform().localRotation = 90.0f;
    GameObject& child = world.CreateObject("c");
    child.SetPosition({5, 5, 0});
    // The child lies (3, 2) from the parent. To stay at (5, 5) its local position must undo the
    // parent's quarter turn and its scale of 2, not just subtract the parent's position.
    child.SetParent(&parent);
    EXPECT_NEAR(child.position().x, 5.0f, 1e-4f);
    EXPECT_NEAR(child.position().y, 5.0f, 1e-4f);
    EXPECT_EQ(world.roots().size(), 1u);
    child.SetParent(nullptr);
    EXPECT_NEAR(child.position().x, 5.0f, 1e-4f);
    EXPECT_EQ(world.roots().size(), 2u);
}

TEST_F(Lifecycle, DontDestroyOnLoadSurvivesSceneChange) {
    // The scene is read from the test data folder, which the fixture's default World is not given.
    World w(WorldSettings{ZO_TEST_DATA_DIR "/core", 1});
    test::RegisterTestComponents();
    GameObject& kept = w.CreateObject("kept");
    w.DontDestroyOnLoad(kept);
    GameObject& gone = w.CreateObject("gone");
    Ref<GameObject> keptRef(kept), goneRef(gone);
    kept.AddComponent<Recorder>().Label = "kept";
    w.LoadScene("small");
    w.Step();
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(goneRef);
    EXPECT_EQ(w.activeScene(), "small");
    EXPECT_NE(w.Find("camera"), nullptr);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "kept:SceneLoaded:small"), journal.end());
}

}  // namespace
}  // namespace zo

/*
 * Checks the ownership rules of TComponent: deleting an owner deletes every component it owns, and
 * through them what they own, while a component deleted first drops out of its owner's list so
 * that it is not deleted twice. TProbe counts destructions in a counter kept by the test, and
 * TProgpath is shown to register with its owner like any other component.
 */
#include <gtest/gtest.h>

#include "progpath/Component.h"
#include "progpath/Progpath.h"

namespace {

// Counts its own destruction.
class TProbe : public TComponent {
 public:
  TProbe(TComponent* owner, int& deaths) : TComponent(owner), FDeaths(deaths) {}
  ~TProbe() override { ++FDeaths; }

 private:
  int& FDeaths;
};

TEST(ComponentTest, OwnerDestroysWhatItOwns) {
  int deaths = 0;
  auto* owner = new TComponent(nullptr);
  auto* child = new TProbe(owner, deaths);
  new TProbe(child, deaths);  // owned by the child, so destroyed with it
  new TProbe(owner, deaths);
  ASSERT_EQ(2, owner->ComponentCount());
  EXPECT_EQ(owner, child->Owner());
  delete owner;
  // Three deaths: the two direct children of the owner and the grandchild owned by the first
  // child.
  EXPECT_EQ(3, deaths);
}

TEST(ComponentTest, ComponentDestroyedFirstLeavesItsOwner) {
  int deaths = 0;
  TComponent owner(nullptr);
  auto* first = new TProbe(&owner, deaths);
  auto* second = new TProbe(&owner, deaths);
  delete first;
  ASSERT_EQ(1, owner.ComponentCount());
  EXPECT_EQ(second, owner.Components(0));
}  // the owner now destroys only the second: a double delete would crash

TEST(ComponentTest, ProgpathBelongsToItsOwner) {
  TComponent owner(nullptr);
  auto* progpath = new TProgpath(
      &owner, [] { return std::string("/opt/kelvane/bin/kelvane"); });
  progpath->SetName("Progpath");
  ASSERT_EQ(1, owner.ComponentCount());
  EXPECT_EQ(progpath, owner.Components(0));
  EXPECT_EQ("Progpath", owner.Components(0)->Name());
}

}  // namespace

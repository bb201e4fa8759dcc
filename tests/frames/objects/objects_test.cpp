/*
 * Checks the pieces the frame classes build on: a list that owns its items, checked allocation,
 * two-step construction and the rectangle test. NewObject creates an object and runs its Init;
 * when that fails, the object is released, null comes back and InitError holds the reason. Items
 * go to a list as raw pointers, and the list destroys them. NoBlocks makes block allocation fail
 * for its scope, which drives the failure cases. The last tests check that fatal conditions end
 * the program.
 */
#include "frames/objects/objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frames/area.h"
#include "frames/frame.h"
#include "frames/objects/list.h"
#include "tests/frames/objects/no_blocks.h"
#include "tests/screen/fake_screen.h"

namespace {

// An item that logs its destruction by name.
class LoggedItem : public ListItem {
 public:
  ~LoggedItem() override { LoggedItem::Done(false); }
  // Can run more than once for an item, as the destructor calls it too; clearing log_ lets only
  // the first call log the name. The log must outlive the item.
  void Done(bool dispose) override {
    if (log_ != nullptr) log_->push_back(name_);
    log_ = nullptr;
    ListItem::Done(dispose);
  }
  bool Init(std::vector<std::string>* log, std::string name) {
    ListItem::Init();
    log_ = log;
    name_ = std::move(name);
    return true;
  }

 private:
  std::vector<std::string>* log_ = nullptr;
  std::string name_;
};

ListItem* NewLogged(std::vector<std::string>* log, const char* name) {
  return NewObject<LoggedItem>(log, name).release();
}

TEST(LinkedList, AppendLinksItemsInOrder) {
  std::vector<std::string> log;  // outlives the list, which logs into it
  LinkedList list;
  list.Init();
  // Null is ignored: the count and both ends stay as they were.
  list.Append(nullptr);
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Last(), nullptr);
  EXPECT_EQ(list.Count, 0);

  ListItem* a = NewLogged(&log, "a");
  list.Append(a);
  EXPECT_EQ(list.First(), a);
  EXPECT_EQ(list.Last(), a);
  EXPECT_EQ(a->Next, nullptr);
  EXPECT_EQ(a->Prev, nullptr);

  ListItem* b = NewLogged(&log, "b");
  list.Append(b);
  list.Append(nullptr);
  EXPECT_EQ(list.Count, 2);
  EXPECT_EQ(list.Next(a), b);
  EXPECT_EQ(list.Prev(b), a);
  EXPECT_EQ(list.Next(list.Last()), nullptr);
  EXPECT_EQ(list.Prev(list.First()), nullptr);
}

TEST(LinkedList, ClearDestroysItemsFromTheLastToTheFirst) {
  std::vector<std::string> log;
  LinkedList list;
  list.Init();
  list.Clear();  // empty: nothing happens
  EXPECT_EQ(list.Count, 0);
  for (const char* name : {"first", "second", "third"})
    list.Append(NewLogged(&log, name));
  list.Clear();
  EXPECT_EQ(log, (std::vector<std::string>{"third", "second", "first"}));
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Last(), nullptr);

  // Destroying the list destroys what it holds.
  log.clear();
  {
    LinkedList scoped;
    scoped.Init();
    scoped.Append(NewLogged(&log, "kept"));
  }
  EXPECT_EQ(log, std::vector<std::string>{"kept"});
}

TEST(MemoryHelpers, ZeroSizeGivesNothingAndFreeingTwiceReleasesOnce) {
  // Starts non-null, so that the null below can only come from AllocChecked. The pointer is never
  // dereferenced.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_FALSE(AllocChecked(0, &p));
  EXPECT_EQ(p, nullptr);

  uint8_t* block = nullptr;
  ASSERT_TRUE(AllocChecked(16, &block));
  ASSERT_NE(block, nullptr);
  // Takes the address of the pointer so that it can set it to null; the second call then finds
  // nothing to free.
  FreeChecked(16, &block);
  EXPECT_EQ(block, nullptr);
  FreeChecked(16, &block);  // nothing left to release (ASan would object)
  EXPECT_EQ(block, nullptr);
}

TEST(MemoryHelpers, WithoutMemoryTheVariableIsLeftNil) {
  NoBlocks none;
  uint8_t* block = reinterpret_cast<uint8_t*>(1);
  EXPECT_FALSE(AllocChecked(16, &block));
  EXPECT_EQ(block, nullptr);
}

TEST(Construction, AFailedHeapObjectIsReleasedAndYieldsNil) {
  FakeScreen s;
  NoBlocks none;
  InitError = 0;
  // The item's memory is had, its text block is not: the item is gone
  // again (the leak checker would see it otherwise).
  std::unique_ptr<HeaderItem> item = NewObject<HeaderItem>(
      ShortStr("Tytul"), 0x0F, 0x0F, 0, 0, HeaderKind::TopCenterTitle,
      FramePos::TopLeft);
  EXPECT_EQ(item, nullptr);
  EXPECT_EQ(InitError, ErrNoMemory);
}

TEST(Construction, AFailedEmbeddedObjectReleasesOnlyWhatItHad) {
  FakeScreen s;
  AreaBuffer buffer;
  InitError = 0;
  {
    NoBlocks none;
    // The buffer is a local object, so a failed Init must not free it, only leave it empty and
    // ready for another Init.
    EXPECT_FALSE(buffer.Init(1, 1, 10, 5));
  }
  EXPECT_EQ(InitError, ErrNoMemory);
  EXPECT_EQ(buffer.Cells, nullptr);
  EXPECT_FALSE(buffer.Owned);
  // A later construction succeeds and resets the status.
  EXPECT_TRUE(buffer.Init(1, 1, 10, 5));
  EXPECT_EQ(InitError, 0);
}

TEST(SmallRect, ContainsIsHalfOpen) {
  SmallRect r;
  // The left and top edges belong to the rectangle, the right and bottom ones do not: columns 10
  // to 19 and rows 5 to 7 are inside.
  r.Assign(10, 5, 20, 8);
  struct Case {
    int16_t x, y;
    bool inside;
  } cases[] = {{10, 5, true},  {19, 7, true},  {20, 5, false}, {10, 8, false},
               {9, 5, false},  {10, 4, false}, {-1, -1, false}};
  for (const Case& c : cases)
    EXPECT_EQ(r.Contains({c.x, c.y}), c.inside) << c.x << "," << c.y;
  SmallRect negative;
  negative.Assign(-5, -5, 0, 0);
  EXPECT_TRUE(negative.Contains({-1, -5}));
  EXPECT_FALSE(negative.Contains({0, -1}));
}

TEST(MemoryPolicyDeathTest, ExhaustionEndsTheProgram) {
  // EXPECT_DEATH runs the block in a child process, so the handler installed here does not stay in
  // the test process. Calling it directly avoids having to use up memory.
  EXPECT_DEATH(
      {
        InitMemoryPolicy();
        std::new_handler handler = std::get_new_handler();
        ASSERT_NE(handler, nullptr);
        handler();
      },
      "out of memory");
}

TEST(AbstractDeathTest, AnAbstractOperationEndsTheProgram) {
  EXPECT_DEATH(AbstractCall(), "abstract operation");
}

}  // namespace

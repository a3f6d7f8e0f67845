/*
 * Exercises the child-list container and base object through probes that log their parent's adds
 * and removals in an optional shared journal, and through a fake active view, installed for a
 * scope, that collects redraw requests and the selection. Order spells a child list as one string
 * such as "AcB". Child appends with the flag false, logged without "notify"; adding with true or
 * moving by SetParent logs "notify". Containers own their children, so tests keep raw pointers and
 * take ownership back only after unlinking.
 */
#include "ProbeObjects.h"
#include "common/FakeActiveView.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {
// An empty container gives an empty string; the tests that call it name children by one letter, so
// each character is one list position.
std::string Order(const CGraphObjContainer& c)
{
    std::string s;
    for (CTVQObj* child : c.GetChildren())
        s += NameOf(child);
    return s;
}

// The probe logs only when a journal is passed, r defaults to an empty rectangle, and the parent
// takes ownership of the new child.
ProbeContainer* Child(CGraphObjContainer& parent, const std::string& name, RectF r = {},
                      std::vector<std::string>* journal = nullptr)
{
    auto* c = new ProbeContainer(name, journal);
    c->m_rect = r;
    parent.AddChild(c, false);
    return c;
}
}  // namespace

TEST(GraphObjContainer, InsertChildAfterWalksFromTheHead)
{
    struct Case {
        int existing;  // children A, B, ... before the insertion
        int index;
        const char* expected;  // null: raises invalid_argument
    };
    // Index i inserts after the i-th child: {2, 0} puts c between A and B, an index equal to the
    // count appends ({2, 2} gives "ABc"), and a negative index acts as 0 ({2, -4} gives "AcB"); an
    // index past the count, 3 with two children or 1 with none, throws.
    const Case cases[] = {
        {2, 0, "AcB"}, {0, 0, "c"}, {2, 2, "ABc"}, {2, 1, "ABc"}, {3, 1, "ABcC"},
        {2, -4, "AcB"}, {2, 3, nullptr}, {0, 1, nullptr},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << t.existing << " children, index " << t.index);
        ProbeContainer parent("P");
        for (int i = 0; i < t.existing; ++i)
            Child(parent, std::string(1, char('A' + i)));
        auto c = std::make_unique<ProbeContainer>("c");
        if (!t.expected) {
            EXPECT_THROW(parent.InsertChildAfter(t.index, c.get(), true), std::invalid_argument);
            EXPECT_EQ(c->GetParent(), nullptr);
            EXPECT_EQ(parent.GetChildCount(), t.existing);
            continue;
        }
        parent.InsertChildAfter(t.index, c.get(), true);
        EXPECT_EQ(c.release()->GetParent(), &parent);
        EXPECT_EQ(Order(parent), t.expected);
    }
}

TEST(GraphObjContainer, NullChildrenAreIgnored)
{
    ProbeContainer parent("P");
    // Adding, inserting and pasting a null child all return without effect, and a null lookup
    // answers -1.
    parent.AddChild(nullptr, true);
    parent.InsertChildAfter(0, nullptr, true);
    parent.PasteChild(nullptr, true);
    EXPECT_EQ(parent.GetChildCount(), 0);
    EXPECT_EQ(parent.IndexOfChild(nullptr), -1);
}

TEST(GraphObjContainer, AddChildMovesAChildBetweenContainers)
{
    std::vector<std::string> journal;
    ProbeContainer first("F", &journal), second("S", &journal);
    ProbeContainer* a = Child(first, "a");
    second.AddChild(a, true);
    EXPECT_EQ(Order(first), "");
    EXPECT_EQ(Order(second), "a");
    EXPECT_EQ(a->GetParent(), &second);
    // The first entry is Child's own add; the move then removes a from F before S adds it, and
    // only S's add, made with true, carries notify.
    EXPECT_EQ(journal, (std::vector<std::string>{"F added a", "F removed a", "S added a notify"}));
}

TEST(GraphObjContainer, DestroyingAContainerNotifiesNobodyButALoneChildNotifiesItsParent)
{
    std::vector<std::string> journal;
    auto outer = std::make_unique<ProbeContainer>("O", &journal);
    ProbeContainer* inner = Child(*outer, "I", {}, &journal);
    Child(*inner, "x", {}, &journal);
    ProbeContainer* y = Child(*inner, "y", {}, &journal);
    journal.clear();

    delete y;  // alone: leaves its parent's list and tells it (mid-destruction, so unnamed)
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].rfind("I removed", 0), 0u);
    EXPECT_EQ(Order(*inner), "x");
    journal.clear();

    FakeActiveView view;
    ActiveViewScope scope(&view);
    outer.reset();  // I and x die from the tails without notifications
    EXPECT_TRUE(journal.empty());
}

TEST(GraphObjContainer, RemoveChildUnlinksOrDestroys)
{
    std::vector<std::string> journal;
    FakeActiveView view;
    ActiveViewScope scope(&view);
    ProbeContainer parent("P", &journal);
    ProbeContainer* a = Child(parent, "a");
    ProbeContainer* b = Child(parent, "b");
    view.selection = {a, b};
    journal.clear();

    ProbeContainer stranger("s");
    parent.RemoveChild(&stranger, true);  // not a child: nothing at all
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(view.invalidated.empty());

    // Removing with false unlinks without destroying, so the test takes ownership of a through
    // kept.
    parent.RemoveChild(a, false);
    std::unique_ptr<ProbeContainer> kept(a);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(view.selection.size(), 2u);  // only destruction leaves the selection

    // Removing with true destroys b, which drops it from the view's selection; each real removal
    // asks for one redraw of the parent, the stranger for none.
    parent.RemoveChild(b, true);
    EXPECT_EQ(journal, (std::vector<std::string>{"P removed a", "P removed b"}));
    EXPECT_EQ(view.selection, std::vector<CTVQObj*>{a});
    EXPECT_EQ(view.invalidated, (std::vector<const CTVQObj*>{&parent, &parent}));
    EXPECT_EQ(parent.GetChildCount(), 0);

    // Once off the list, the object can join the same container again.
    a->SetParent(&parent);
    // SetParent appended a to the empty list, giving index 0, and the parent owns it again, so
    // kept lets go to avoid a second delete.
    EXPECT_EQ(parent.IndexOfChild(kept.release()), 0);
}

TEST(GraphObjContainer, SetParentRules)
{
    std::vector<std::string> journal;
    ProbeContainer root("R", &journal);
    ProbeContainer* mid = Child(root, "M", {}, &journal);
    ProbeContainer* leaf = Child(*mid, "L", {}, &journal);
    journal.clear();

    leaf->SetParent(mid);  // the current parent: nothing
    EXPECT_TRUE(journal.empty());

    // Moving up a level: off the old list, onto the new one.
    leaf->SetParent(&root);
    EXPECT_EQ(leaf->GetParent(), &root);
    EXPECT_EQ(Order(root), "ML");
    // A move logs the old parent's removal before the new parent's add, and the leaf goes to the
    // end of root's list, after M.
    EXPECT_EQ(journal, (std::vector<std::string>{"M removed L", "R added L notify"}));
    EXPECT_FALSE(mid->ContainsDescendant(leaf));
    journal.clear();

    ProbeContainer* other = Child(*mid, "O", {}, &journal);
    EXPECT_TRUE(root.ContainsDescendant(other));
    other->SetParent(nullptr);  // unlinks and leaves it parentless
    std::unique_ptr<ProbeContainer> owned(other);
    EXPECT_EQ(other->GetParent(), nullptr);
    EXPECT_EQ(Order(*mid), "");
    // The first entry is Child's add of O; a null parent logs only the removal, and owned then
    // frees O since no container holds it.
    EXPECT_EQ(journal, (std::vector<std::string>{"M added O", "M removed O"}));
}

TEST(GraphObjContainer, ChildAtPointFindsTheTopmostAndEntersContainers)
{
    ProbeContainer page("P");
    page.m_rect = {0, 0, 10, 10};
    // Hits include the left and top edges but not the right and bottom ones: a spans 1 to 5, so x
    // 1.0 hits a and x 5.0 misses it.
    ProbeContainer* a = Child(page, "a", {1, 1, 4, 4});
    ProbeContainer* b = Child(page, "b", {3, 3, 4, 4});
    // Rectangles are in page coordinates, not relative to the parent: i at (5, 5) lies inside b,
    // which spans 3 to 7.
    ProbeContainer* inner = Child(*b, "i", {5, 5, 1, 1});

    EXPECT_EQ(page.ChildAtPoint(3.5f, 3.5f), b);  // overlap: the later wins
    EXPECT_EQ(page.ChildAtPoint(1.0f, 1.0f), a);  // left and top edges inside
    EXPECT_EQ(page.ChildAtPoint(5.0f, 2.0f), nullptr);  // right edge of a outside
    EXPECT_EQ(page.ChildAtPoint(2.0f, 5.0f), nullptr);  // bottom edge of a outside
    EXPECT_EQ(page.ChildAtPoint(5.5f, 5.5f), inner);
    EXPECT_EQ(page.ChildAtPoint(6.5f, 6.5f), b);  // inside b, outside its children

    // Note-family children answer with their own shape and are not entered.
    auto* group = new ProbeGroup;
    group->m_rect = {0, 8, 2, 2};
    page.AddChild(group, false);
    auto* note = new ProbeNote;
    note->m_rect = {0, 8, 2, 2};
    group->AddChild(note, false);
    // The point (1, 9) lies on the group's shape, and the group answers rather than its note.
    EXPECT_EQ(page.ChildAtPoint(1.0f, 9.0f), group);
    EXPECT_EQ(page.ChildAtPoint(0.2f, 8.2f), nullptr);  // in the rectangle, off the shape
}

TEST(GraphObjContainer, RubberBandSelectsGroupsWholeAndOnlySearchesOverlappingContainers)
{
    ProbeContainer page("P");
    page.m_rect = {0, 0, 10, 10};
    ProbeContainer* bar = Child(page, "bar", {0, 0, 5, 5});
    auto* single = new ProbeNote;
    single->m_rect = {1, 1, 1, 1};
    bar->AddChild(single, false);
    auto* group = new ProbeGroup;
    group->m_rect = {2, 2, 2, 2};
    bar->AddChild(group, false);
    for (float x : {2.0f, 3.0f}) {
        auto* n = new ProbeNote;
        n->m_rect = {x, 2, 1, 1};
        group->AddChild(n, false);
    }
    // A note outside the band's containers is not reached even when inside r.
    ProbeContainer* far = Child(page, "far", {6, 6, 1, 1});
    auto* hidden = new ProbeNote;
    hidden->m_rect = {1, 1, 1, 1};
    far->AddChild(hidden, false);

    std::vector<CTVQObj*> picked;
    // The band spans 0.5 to 4.5: single lies inside, the group overlaps and is reported once in
    // place of its two notes, and far, spanning 6 to 7, misses the band, so hidden is never
    // reached.
    page.SelectNotesInRect({0.5f, 0.5f, 4.0f, 4.0f}, [&](CTVQObj* o) { picked.push_back(o); });
    EXPECT_EQ(picked, (std::vector<CTVQObj*>{single, group}));

    picked.clear();  // touching the bar's edge is no overlap
    page.SelectNotesInRect({5.0f, 0.0f, 4.0f, 4.0f}, [&](CTVQObj* o) { picked.push_back(o); });
    EXPECT_TRUE(picked.empty());
}

TEST(GraphObjContainer, FrontAndBackReorderAndRedraw)
{
    FakeActiveView view;
    ActiveViewScope scope(&view);
    ProbeContainer parent("P");
    ProbeContainer* a = Child(parent, "a");
    Child(parent, "b");
    ProbeContainer* c = Child(parent, "c");
    // The end of the list is the front, as with ChildAtPoint's later-wins rule: a moves from first
    // to last, giving "bca", and c then moves to the head, giving "cba".
    parent.BringChildToFront(a);
    EXPECT_EQ(Order(parent), "bca");
    parent.SendChildToBack(c);
    EXPECT_EQ(Order(parent), "cba");
    ProbeContainer stranger("s");
    parent.BringChildToFront(&stranger);  // not a child: only the redraw
    EXPECT_EQ(Order(parent), "cba");
    EXPECT_EQ(view.invalidated.size(), 3u);
}

TEST(TVQObj, ResizingProtocolLetsTheObjectAdjustAndReportsTheOldRectangle)
{
    ProbeContainer obj("o");
    obj.m_rect = {1, 1, 5, 5};
    obj.SetMargins(0.1f, 0.2f, 0.3f, 0.4f);
    obj.minWidth = 3.0f;
    // The requested width 1 is raised to minWidth 3 before the rectangle is stored, and the old
    // rectangle is reported once.
    obj.SetRect(2, 3, 1, 4);
    EXPECT_EQ(obj.m_rect, RectF(2, 3, 3, 4));
    EXPECT_EQ(obj.oldRects, std::vector<RectF>{RectF(1, 1, 5, 5)});
    // Margins read left 0.1, right 0.2, top 0.3, bottom 0.4: x 2 + 0.1, y 3 + 0.3, width 3 - (0.1
    // + 0.2), height 4 - (0.3 + 0.4).
    EXPECT_EQ(obj.GetInnerRect(), RectF(2.1f, 3.3f, 3 - 0.3f, 4 - 0.7f));
}

TEST(TVQObj, SetSelectedKeepsTheViewSelectionInStep)
{
    ProbeContainer obj("o");
    obj.SetSelected(true);  // no active view: the flag alone
    EXPECT_TRUE(obj.IsSelected());
    obj.SetSelected(false);

    FakeActiveView view;
    ActiveViewScope scope(&view);
    obj.SetSelected(true);
    obj.SetSelected(true);  // unchanged: no second add, but notified and redrawn
    EXPECT_EQ(view.selection, std::vector<CTVQObj*>{&obj});
    // Every call reaches the object's hook, the two made without a view included, but the repeated
    // true adds nothing to the selection; each call under the view redraws once.
    EXPECT_EQ(obj.selectionCalls, (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(view.invalidated.size(), 2u);
    obj.SetSelected(false);
    EXPECT_TRUE(view.selection.empty());
}

TEST(TVQObj, ScaleAncestorsAndDefaults)
{
    CTVQObj plain;
    EXPECT_EQ(plain.m_rect, RectF());
    EXPECT_FALSE(plain.IsSelected());
    EXPECT_FALSE(plain.IsSelectable() || plain.IsMovable() || plain.CanAutoArrange()
                 || plain.HasResizeHandles());
    EXPECT_EQ(plain.DropAt(1, 2), PointF(0, 0));
    EXPECT_FALSE(plain.MoveBy(1, 1));

    ProbeContainer root("R");
    CGraphObjContainer* mid = Child(root, "M");
    auto* leaf = new CTVQObj;
    mid->AddChild(leaf, false);
    EXPECT_FLOAT_EQ(root.GetScale(), 0.004f);
    EXPECT_FLOAT_EQ(leaf->GetScale(), 0.004f);
    // FindAncestor starts at the object itself: mid matches its own type, and for the leaf the
    // nearest match, mid, wins over root.
    EXPECT_EQ(leaf->FindAncestor<ProbeContainer>(), mid);
    EXPECT_EQ(mid->FindAncestor<ProbeContainer>(), mid);
    EXPECT_EQ(leaf->FindAncestor<ProbeNote>(), nullptr);

    CGraphObjContainer copy(root);
    EXPECT_EQ(copy.m_rect, root.m_rect);
    EXPECT_EQ(copy.GetChildCount(), 0);
}

/*
 * Checks the input, selection and focus rules of the controls by calling them directly: the
 * setters act for the program, the User methods for the person at the screen. A refused action
 * returns false and leaves the earlier state, which the tests read back. Parents go in through
 * constructors, so containers are declared before their contents.
 */
#include "nx/ncl/uNxControls.h"

#include <gtest/gtest.h>

namespace {

TEST(NxControls, EditTakesWhatFitsAndRefusesWhenReadOnly) {
  TNxEdit edit(u"ed");
  edit.SetMaxLength(3);
  edit.SetText(u"longer text");  // the program is not limited
  EXPECT_EQ(u"longer text", edit.Text());
  EXPECT_TRUE(edit.UserInput(u"ABCDE"));
  EXPECT_EQ(u"ABC", edit.Text());
  edit.SetMaxLength(0);
  EXPECT_TRUE(edit.UserInput(u"ABCDE"));
  EXPECT_EQ(u"ABCDE", edit.Text());
  edit.SetReadOnly(true);
  EXPECT_FALSE(edit.UserInput(u"x"));
  EXPECT_EQ(u"ABCDE", edit.Text());
}

TEST(NxControls, ComboSelectionAndChangeEvent) {
  TNxComboBox combo(u"cb");
  combo.Items() = {u"a", u"b"};
  int changes = 0;
  combo.OnChange = [&] { ++changes; };
  combo.SetItemIndex(1);
  EXPECT_EQ(u"b", combo.Text());
  EXPECT_EQ(0, changes);  // only the user's changes are events
  // With two items the valid indexes are 0 and 1, so 2 clears the selection rather than keeping
  // "b".
  combo.SetItemIndex(2);
  EXPECT_EQ(-1, combo.ItemIndex());
  EXPECT_EQ(u"", combo.Text());
  EXPECT_TRUE(combo.UserSelect(0));
  // Selecting the current item again is accepted but raises no second event.
  EXPECT_TRUE(combo.UserSelect(0));
  EXPECT_EQ(1, changes);
  EXPECT_FALSE(combo.UserSelect(5));
  combo.SetReadOnly(true);
  EXPECT_FALSE(combo.UserSelect(1));
  EXPECT_EQ(0, combo.ItemIndex());
}

TEST(NxControls, FocusActivatesTheNestedPagesFirst) {
  TNxPageControl outer(u"outer");
  TNxTabSheet first(u"first", u"1", outer);
  TNxTabSheet second(u"second", u"2", outer);
  TNxPageControl inner(u"inner", &second);
  TNxTabSheet innerA(u"a", u"A", inner);
  TNxTabSheet innerB(u"b", u"B", inner);
  TNxCheckBox check(u"chk", u"caption", &innerB);
  EXPECT_EQ(&first, outer.ActivePage());
  TNxFocusState focus;
  EXPECT_TRUE(focus.FocusControl(check));
  EXPECT_EQ(&second, outer.ActivePage());
  EXPECT_EQ(&innerB, inner.ActivePage());
  EXPECT_EQ(&check, focus.ActiveControl());
  // A control on a hidden tab cannot take the focus.
  TNxEdit other(u"ed", &first);
  // Hiding the outer sheet is enough to make check unfocusable, though innerB itself stays
  // visible.
  second.SetTabVisible(false);
  EXPECT_FALSE(focus.FocusControl(check));
  EXPECT_EQ(&check, focus.ActiveControl());
  EXPECT_TRUE(focus.FocusControl(other));
  EXPECT_EQ(&first, outer.ActivePage());
}

}  // namespace

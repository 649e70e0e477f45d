/*
 * Publishes the library's buttons, labels, panels, images and text and list controls by name, each
 * property as a name with a getter and a setter lambda. A class names its parent as the second
 * template argument and is registered after it, so a descendant builds on what its ancestors
 * publish. Small helper templates add the property groups that several controls share. Everything
 * runs from RegisterNCLControlClasses, which does its work once however often it is called.
 */
#include "nx/nvcl/controls/uNCLPublishedControls.h"

#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "nx/nvcl/edits/uNCLDirectoryEdit.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/edits/uNCLFilenameEdit.h"
#include "nx/nvcl/controls/uNCLImage.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/edits/uNCLListBox.h"
#include "nx/nvcl/edits/uNCLMemo.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "nx/nvcl/buttons/uNCLSpeedButton.h"
#include "nx/nvcl/buttons/uNxSpeedButton.h"
#include "nx/nvcl/buttons/uVCLSpeedButton.h"
#include "platform/classes/TypInfo.h"

namespace nx_nvcl {

namespace {

// The names stand for ordinals by position, alNone for 0 up to alClient for 5, and the Align
// property casts those ordinals straight to and from TAlign. The order must therefore follow the
// enumeration; a name put in the middle would shift the meaning of those after it.
PTypeInfo TypeInfoAlign() {
  static const TTypeInfo info =
      TTypeInfo::Enumeration(u"TAlign", {u"alNone", u"alTop", u"alBottom", u"alLeft", u"alRight", u"alClient"});
  return &info;
}

// The four names stand for ordinals 0 to 3. The Style setter casts the number to TListBoxStyle
// without a range check of its own.
PTypeInfo TypeInfoListBoxStyle() {
  static const TTypeInfo info = TTypeInfo::Enumeration(
      u"TListBoxStyle", {u"lbStandard", u"lbOwnerDrawFixed", u"lbOwnerDrawVariable", u"lbVirtual"});
  return &info;
}

// The static is built at the first call and lives until the program ends, so the returned pointer
// can be kept by the property entries.
PTypeInfo TypeInfoDragMode() {
  static const TTypeInfo info = TTypeInfo::Enumeration(u"TDragMode", {u"dmManual", u"dmAutomatic"});
  return &info;
}

// The properties every published control here shows: Align, Caption, Color, DragMode,
// Enabled, Visible (Caption is the control's text).
template <class C>
TPublishedClassBuilder<C>& Common(TPublishedClassBuilder<C>& AClass, bool AWithCaption, bool AWithColor) {
  // The lambdas work on C itself, so each accessor is looked up from the published class upwards
  // and a class lacking one fails to compile. Enumerations travel as their Int64 ordinal.
  AClass
      .Enum(
          u"Align", TypeInfoAlign(), [](C& c) { return Int64(c.Align()); },
          [](C& c, Int64 v) { c.SetAlign(nx_widgets::TAlign(v)); })
      .Enum(
          u"DragMode", TypeInfoDragMode(), [](C& c) { return Int64(c.DragMode()); },
          [](C& c, Int64 v) { c.SetDragMode(nx_widgets::TDragMode(v)); })
      .Bool(
          u"Enabled", [](C& c) { return c.Enabled(); }, [](C& c, bool v) { c.SetEnabled(v); })
      .Bool(
          u"Visible", [](C& c) { return c.Visible(); }, [](C& c, bool v) { c.SetVisible(v); });
  // An ordinary run-time test, not a compile-time one: the Caption and Color lambdas are compiled
  // for every C. Even a class that passes false must have Text, SetText, Color and SetColor.
  if (AWithCaption)
    AClass.Str(
        u"Caption", [](C& c) { return c.Text(); }, [](C& c, const String& v) { c.SetText(v); });
  if (AWithColor)
    AClass.Int(
        u"Color", [](C& c) { return Int64(c.Color()); }, [](C& c, Int64 v) { c.SetColor(nx_graphics::TColor(v)); });
  // The same builder comes back, so a caller can chain its own properties or ignore the result;
  // the entries are in the builder either way.
  return AClass;
}

// Kept apart from the common set because speed buttons, labels and images are published without a
// TabStop.
template <class C>
TPublishedClassBuilder<C>& TabStop(TPublishedClassBuilder<C>& AClass) {
  return AClass.Bool(
      u"TabStop", [](C& c) { return c.TabStop(); }, [](C& c, bool v) { c.SetTabStop(v); });
}

void RegisterButtons() {
  // The ancestors get no properties here. They are registered so that the classes below have a
  // parent to name.
  NxPublishClass<TCustomButton>(u"TCustomButton");
  NxPublishClass<TNCLCustButton, TCustomButton>(u"TNCLCustButton");
  // The builder needs a variable of its own: the helpers take it by non-const reference, to which
  // a temporary would not bind.
  auto button = NxPublishClass<TNCLButton, TNCLCustButton>(u"TNCLButton");
  // Caption is published, Color is not. Integer properties such as ModalResult arrive as Int64 and
  // are narrowed to int in the setter, so only values within the range of int arrive unchanged.
  TabStop(Common(button, true, false))
      .Bool(
          u"AutoSize", [](TNCLButton& b) { return b.AutoSize(); }, [](TNCLButton& b, bool v) { b.SetAutoSize(v); })
      .Bool(
          u"Cancel", [](TNCLButton& b) { return b.Cancel(); }, [](TNCLButton& b, bool v) { b.SetCancel(v); })
      .Bool(
          u"Default", [](TNCLButton& b) { return b.Default(); }, [](TNCLButton& b, bool v) { b.SetDefault(v); })
      .Int(
          u"ModalResult", [](TNCLButton& b) { return b.ModalResult(); },
          [](TNCLButton& b, Int64 v) { b.SetModalResult(int(v)); })
      .Bool(
          u"WordWrap", [](TNCLButton& b) { return b.WordWrap(); }, [](TNCLButton& b, bool v) { b.SetWordWrap(v); });
}

void RegisterSpeedButtons() {
  NxPublishClass<TVCLCustomSpeedButton>(u"TVCLCustomSpeedButton");
  using S = TVCLSpeedButton;
  auto speed = NxPublishClass<S, TVCLCustomSpeedButton>(u"TVCLSpeedButton");
  // As with the button, Caption without Color. The image indexes for the different button states
  // are separate integer entries, each with its own accessor pair.
  Common(speed, true, false)
      .Bool(
          u"AllowAllUp", [](S& b) { return b.AllowAllUp(); }, [](S& b, bool v) { b.SetAllowAllUp(v); })
      .Bool(
          u"Down", [](S& b) { return b.Down(); }, [](S& b, bool v) { b.SetDown(v); })
      .Bool(
          u"Flat", [](S& b) { return b.Flat(); }, [](S& b, bool v) { b.SetFlat(v); })
      .Int(
          u"GroupIndex", [](S& b) { return b.GroupIndex(); }, [](S& b, Int64 v) { b.SetGroupIndex(int(v)); })
      .Int(
          u"ImageIndex", [](S& b) { return b.ImageIndex(); }, [](S& b, Int64 v) { b.SetImageIndex(int(v)); })
      .Int(
          u"DisabledImageIndex", [](S& b) { return b.DisabledImageIndex(); },
          [](S& b, Int64 v) { b.SetDisabledImageIndex(int(v)); })
      .Int(
          u"HotImageIndex", [](S& b) { return b.HotImageIndex(); }, [](S& b, Int64 v) { b.SetHotImageIndex(int(v)); })
      .Int(
          u"PressedImageIndex", [](S& b) { return b.PressedImageIndex(); },
          [](S& b, Int64 v) { b.SetPressedImageIndex(int(v)); })
      .Int(
          u"SelectedImageIndex", [](S& b) { return b.SelectedImageIndex(); },
          [](S& b, Int64 v) { b.SetSelectedImageIndex(int(v)); })
      .Int(
          u"Margin", [](S& b) { return b.Margin(); }, [](S& b, Int64 v) { b.SetMargin(int(v)); })
      .Int(
          u"NumGlyphs", [](S& b) { return b.NumGlyphs(); }, [](S& b, Int64 v) { b.SetNumGlyphs(int(v)); })
      .Int(
          u"Spacing", [](S& b) { return b.Spacing(); }, [](S& b, Int64 v) { b.SetSpacing(int(v)); })
      .Bool(
          u"Transparent", [](S& b) { return b.Transparent(); }, [](S& b, bool v) { b.SetTransparent(v); });
  // The drop-down speed button's ImageIndex is its own (an image of its named list), not the
  // glyph's of the button it derives from.
  using C = TNCLCustSpeedButton;
  // With TNCLCustSpeedButton as the static type, the lambdas find this class's ImageIndex
  // accessors first, virtual or not. The entry of the parent goes through TVCLSpeedButton instead,
  // so dropping this one would bring back the glyph's index.
  NxPublishClass<C, TVCLSpeedButton>(u"TNCLCustSpeedButton")
      .Int(
          u"ImageIndex", [](C& b) { return b.ImageIndex(); }, [](C& b, Int64 v) { b.SetImageIndex(int(v)); });
  using N = TNCLSpeedButton;
  // MarkDropDown and ImageListName are published from this class down; TNCLCustSpeedButton
  // publishes the index but not the name of the list.
  NxPublishClass<N, TNCLCustSpeedButton>(u"TNCLSpeedButton")
      .Bool(
          u"MarkDropDown", [](N& b) { return b.MarkDropDown(); }, [](N& b, bool v) { b.SetMarkDropDown(v); })
      .Str(
          u"ImageListName", [](N& b) { return b.ImageListName(); },
          [](N& b, const String& v) { b.SetImageListName(v); });
  // Adds no property of its own; it is registered so that its name is known and leads to the
  // parent's properties.
  NxPublishClass<TNxSpeedButton, TNCLSpeedButton>(u"TNxSpeedButton");
}

void RegisterLabels() {
  NxPublishClass<TCustomLabel>(u"TCustomLabel");
  NxPublishClass<TNCLCustLabel, TCustomLabel>(u"TNCLCustLabel");
  using L = TNCLLabel;
  auto label = NxPublishClass<L, TNCLCustLabel>(u"TNCLLabel");
  // Labels show both Caption and Color.
  Common(label, true, true)
      .Bool(
          u"AutoSize", [](L& l) { return l.AutoSize(); }, [](L& l, bool v) { l.SetAutoSize(v); })
      .Bool(
          u"ShowAccelChar", [](L& l) { return l.ShowAccelChar(); }, [](L& l, bool v) { l.SetShowAccelChar(v); })
      .Bool(
          u"Transparent", [](L& l) { return l.Transparent(); }, [](L& l, bool v) { l.SetTransparent(v); })
      .Bool(
          u"WordWrap", [](L& l) { return l.WordWrap(); }, [](L& l, bool v) { l.SetWordWrap(v); })
      .Str(
          u"DataField", [](L& l) { return l.DataField(); }, [](L& l, const String& v) { l.SetDataField(v); })
      .Bool(
          u"VerticalUp", [](L& l) { return l.VerticalUp(); }, [](L& l, bool v) { l.SetVerticalUp(v); })
      .Bool(
          u"VerticalDown", [](L& l) { return l.VerticalDown(); }, [](L& l, bool v) { l.SetVerticalDown(v); });
}

// Eight names for ordinals 0 to 7, in the order of TNCLPanelColor. A stored pcTransparent, for
// example, is ordinal 5 and reaches SetPanelColor as TNCLPanelColor(5).
PTypeInfo TypeInfoPanelColor() {
  static const TTypeInfo info = TTypeInfo::Enumeration(
      u"TNCLPanelColor", {u"pcDefault", u"pcCustom", u"pcWizardWhite", u"pcTabSheetGray", u"pcStyleDefined",
                          u"pcTransparent", u"pcFormTitleBackground", u"pcCustomStrict"});
  return &info;
}

void RegisterPanels() {
  NxPublishClass<TCustomPanel>(u"TCustomPanel");
  NxPublishClass<TNCLCustPanel, TCustomPanel>(u"TNCLCustPanel");
  using P = TNCLPanel;
  auto panel = NxPublishClass<P, TNCLCustPanel>(u"TNCLPanel");
  // Entries are added from the inside out: the common ones, then TabStop, then the panel's own.
  // Color thus comes ahead of PanelColor and ColorStyleDefName.
  TabStop(Common(panel, true, true))
      .Bool(
          u"AutoSize", [](P& p) { return p.AutoSize(); }, [](P& p, bool v) { p.SetAutoSize(v); })
      .Int(
          u"BevelWidth", [](P& p) { return p.BevelWidth(); }, [](P& p, Int64 v) { p.SetBevelWidth(int(v)); })
      .Int(
          u"BorderWidth", [](P& p) { return p.BorderWidth(); }, [](P& p, Int64 v) { p.SetBorderWidth(int(v)); })
      .Bool(
          u"ParentBackground", [](P& p) { return p.ParentBackground(); },
          [](P& p, bool v) { p.SetParentBackground(v); })
      .Bool(
          u"ShowCaption", [](P& p) { return p.ShowCaption(); }, [](P& p, bool v) { p.SetShowCaption(v); })
      .Bool(
          u"PaintBorder", [](P& p) { return p.PaintBorder(); }, [](P& p, bool v) { p.SetPaintBorder(v); })
      .Bool(
          u"BottomInModalDialog", [](P& p) { return p.BottomInModalDialog(); },
          [](P& p, bool v) { p.SetBottomInModalDialog(v); })
      .Enum(
          u"PanelColor", TypeInfoPanelColor(), [](P& p) { return Int64(p.PanelColor()); },
          [](P& p, Int64 v) { p.SetPanelColor(TNCLCustPanel::TNCLPanelColor(v)); })
      .Str(
          u"ColorStyleDefName", [](P& p) { return p.ColorStyleDefName(); },
          [](P& p, const String& v) { p.SetColorStyleDefName(v); });
}

void RegisterImages() {
  NxPublishClass<nx_widgets::TImage>(u"TImage");
  NxPublishClass<TNCLCustImage, nx_widgets::TImage>(u"TNCLCustImage");
  using I = TNCLImage;
  auto image = NxPublishClass<I, TNCLCustImage>(u"TNCLImage");
  // Images publish neither Caption nor Color. The name of the image list is added ahead of the
  // index.
  Common(image, false, false)
      .Bool(
          u"AutoSize", [](I& i) { return i.AutoSize(); }, [](I& i, bool v) { i.SetAutoSize(v); })
      .Str(
          u"ImageListName", [](I& i) { return i.ImageListName(); },
          [](I& i, const String& v) { i.SetImageListName(v); })
      .Int(
          u"ImageIndex", [](I& i) { return i.ImageIndex(); }, [](I& i, Int64 v) { i.SetImageIndex(int(v)); });
}

// The text controls: ReadOnly, Text, DataField and the edit limit beside the common ones. Their
// window-layer classes register first (a read-only switch finds an edit, memo, list or
// combo box by those names); the properties are the framework class's.
template <class C>
TPublishedClassBuilder<C>& TextControl(TPublishedClassBuilder<C>& AClass) {
  // Caption is left out because it would be the same Text and SetText under a second name; the
  // text is published as Text alone.
  return TabStop(Common(AClass, false, true))
      .Bool(
          u"ReadOnly", [](C& c) { return c.ReadOnly(); }, [](C& c, bool v) { c.SetReadOnly(v); })
      .Str(
          u"Text", [](C& c) { return c.Text(); }, [](C& c, const String& v) { c.SetText(v); })
      .Str(
          u"DataField", [](C& c) { return c.DataField(); }, [](C& c, const String& v) { c.SetDataField(v); });
}

void RegisterEdits() {
  NxPublishClass<nx_widgets::TCustomEdit>(u"TCustomEdit");
  NxPublishClass<nx_widgets::TCustomMaskEdit, nx_widgets::TCustomEdit>(u"TCustomMaskEdit");
  using E = TNCLCustEdit;
  // The properties are added at this level, so the buttoned, file name and directory edits
  // registered below need none of their own.
  auto edit = NxPublishClass<E, nx_widgets::TCustomMaskEdit>(u"TNCLCustEdit");
  // MaxLength is not part of TextControl: edits and memos add it themselves, and the combo box
  // goes without.
  TextControl(edit).Int(
      u"MaxLength", [](E& e) { return e.MaxLength(); }, [](E& e, Int64 v) { e.SetMaxLength(int(v)); });
  NxPublishClass<TNCLCustButtonedEdit, E>(u"TNCLCustButtonedEdit");
  NxPublishClass<TNCLEdit, TNCLCustButtonedEdit>(u"TNCLEdit");
  NxPublishClass<TNxEdit, TNCLEdit>(u"TNxEdit");
  // A second branch under TNCLCustButtonedEdit, beside TNCLEdit: file name and directory edits do
  // not inherit from TNCLEdit.
  NxPublishClass<TNCLCustFileNameEdit, TNCLCustButtonedEdit>(u"TNCLCustFileNameEdit");
  NxPublishClass<TNCLDirectoryEdit, TNCLCustFileNameEdit>(u"TNCLDirectoryEdit");
}

void RegisterMemos() {
  NxPublishClass<nx_widgets::TCustomMemo>(u"TCustomMemo");
  using M = TNCLCustMemo;
  auto memo = NxPublishClass<M, nx_widgets::TCustomMemo>(u"TNCLCustMemo");
  // The memo repeats MaxLength because its parent is TCustomMemo, not one of the edit classes
  // above.
  TextControl(memo)
      .Int(
          u"MaxLength", [](M& m) { return m.MaxLength(); }, [](M& m, Int64 v) { m.SetMaxLength(int(v)); })
      .Bool(
          u"WordWrap", [](M& m) { return m.WordWrap(); }, [](M& m, bool v) { m.SetWordWrap(v); });
  NxPublishClass<TNCLMemo, M>(u"TNCLMemo");
  NxPublishClass<TNxMemo, TNCLMemo>(u"TNxMemo");
}

void RegisterListAndComboBoxes() {
  NxPublishClass<nx_widgets::TCustomListBox>(u"TCustomListBox");
  using L = TNCLCustListBox;
  auto list = NxPublishClass<L, nx_widgets::TCustomListBox>(u"TNCLCustListBox");
  // A list box takes no TextControl, so it has no Text, ReadOnly or DataField entry. The returned
  // reference is dropped; the entries stay in list, which is continued below.
  TabStop(Common(list, false, true));
  // Style before ItemHeight, so that a read height meets its style; the height is stored
  // only for an owner-drawn style and a height other than 16.
  list.Enum(
          u"Style", TypeInfoListBoxStyle(), [](L& l) { return Int64(l.Style()); },
          [](L& l, Int64 v) { l.SetStyle(nx_widgets::TListBoxStyle(v)); })
      .Int(
          u"ItemHeight", [](L& l) { return l.ItemHeight(); }, [](L& l, Int64 v) { l.SetItemHeight(int(v)); })
      .StoredIf(u"ItemHeight", [](L& l) { return l.IsItemHeightStored(); });
  NxPublishClass<TNCLListBox, TNCLCustListBox>(u"TNCLListBox");
  NxPublishClass<TNxListBox, TNCLListBox>(u"TNxListBox");
  NxPublishClass<nx_widgets::TCustomComboBox>(u"TCustomComboBox");
  auto combo = NxPublishClass<TNCLCustComboBox, nx_widgets::TCustomComboBox>(u"TNCLCustComboBox");
  // Adds the whole text set to combo in place, which is why the result can be ignored.
  TextControl(combo);
  NxPublishClass<TNCLComboBox, TNCLCustComboBox>(u"TNCLComboBox");
  NxPublishClass<TNxComboBox, TNCLComboBox>(u"TNxComboBox");
}

}  // namespace

// Nothing here registers by itself at program start, so this has to be called before the classes
// are looked up by name.
void RegisterNCLControlClasses() {
  // The initializer of a local static runs once, and threads arriving meanwhile wait for it to
  // finish. Should a registration throw, the static stays uninitialized and the next call starts
  // again from the buttons.
  static const bool registered = [] {
    // No group names a parent from another group, so the groups may change places. Inside a group
    // the order matters, parents first.
    RegisterButtons();
    RegisterSpeedButtons();
    RegisterLabels();
    RegisterPanels();
    RegisterImages();
    RegisterEdits();
    RegisterMemos();
    RegisterListAndComboBoxes();
    return true;
  }();
  (void)registered;
}

}  // namespace nx_nvcl

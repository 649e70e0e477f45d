/*
 * Lets the user pick a file to open, a file to save or a folder, in a modal form built from plain
 * controls. Execute and SelectDirectory each make a form on the stack, list a start folder with
 * ChangeFolder, show the form and read the choice back only when it ends with mrOk. ChangeFolder
 * reads the disk into fFolders and fFiles, and FillFiles narrows fFiles to fListed by the chosen
 * filter. The entry vectors run parallel to the list rows, so a row index is also an entry index.
 * Paths stay raw bytes inside the form and are decoded only to be shown or handed out. Confirm is
 * the one place that sets fChosen.
 */
#include "platform/widgets/dialogs/FileDialogs.h"

#include "platform/files/FileSystem.h"
#include "platform/os/DialogServices.h"
#include "platform/runtime/SysUtils.h"
#include "platform/graphics/RasterCanvas.h"

#include <algorithm>
#include <fnmatch.h>
#include <unistd.h>

namespace nx_widgets {

// Looks the text up by its Id, so the order of the table's rows does not matter.
String FileDialogText(TFileDialogText AText) {
  // The one table of the dialogs' texts.
  static const struct {
    TFileDialogText Id;
    const char16_t* Text;
  } kTexts[] = {
      {TFileDialogText::fdtOpen, u"Otvoriť"},
      {TFileDialogText::fdtSave, u"Uložiť"},
      {TFileDialogText::fdtSelectFolder, u"Vybrať priečinok"},
      {TFileDialogText::fdtCancel, u"Zrušiť"},
      {TFileDialogText::fdtFolderLabel, u"Priečinok:"},
      {TFileDialogText::fdtNameLabel, u"Názov súboru:"},
      {TFileDialogText::fdtTypeLabel, u"Typ súboru:"},
      {TFileDialogText::fdtOverwrite, u"Súbor %s už existuje. Chcete ho nahradiť?"},
      {TFileDialogText::fdtFileMissing, u"Súbor %s neexistuje."},
      {TFileDialogText::fdtFolderMissing, u"Priečinok %s neexistuje."},
  };
  for (const auto& t : kTexts)
    if (t.Id == AText) return t.Text;
  // An Id without a row in the table gives an empty text rather than an error, so a new enumerator
  // needs a row of its own.
  return String();
}

namespace {
// A size of the dialogs' design (96 dpi) on the screen.
int Scaled(int AValue) { return nx_graphics::MulDiv(AValue, nx_graphics::ScreenPixelsPerInch(), nx_graphics::kDesignPixelsPerInch); }
}  // namespace

namespace {

// A failed stat answers false, so a path that cannot be examined counts as no folder.
bool IsFolderPath(const std::string& APath) {
  struct stat st{};
  return FsStat(APath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Any kind of entry counts, a folder too; callers that care test IsFolderPath first.
bool PathExists(const std::string& APath) {
  struct stat st{};
  return FsStat(APath.c_str(), &st) == 0;
}

// A path without its trailing "/" (but "/" itself).
std::string TrimSlash(std::string APath) {
  while (APath.size() > 1 && APath.back() == '/') APath.pop_back();
  // "/data//" becomes "/data", while "/" keeps its only character because the loop stops at size
  // 1.
  return APath;
}

// "/a/b" gives "/a" and "/a" gives "/": a slash at position 0 is itself the parent and must not be
// cut off. Expects a path already trimmed, since "/a/" would give "/a".
std::string ParentOf(const std::string& APath) {
  const size_t at = APath.find_last_of('/');
  if (at == std::string::npos) return APath;
  return at == 0 ? std::string("/") : APath.substr(0, at);
}

// The root already ends in "/", so it is handled apart: "/" and "x" give "/x", not "//x".
std::string JoinPath(const std::string& AFolder, const std::string& AName) {
  return AFolder == "/" ? "/" + AName : AFolder + "/" + AName;
}

// Falls back to "/" when getcwd fails, for instance when the path does not fit the buffer, so
// callers get a non-empty path in either case.
std::string CurrentFolder() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

// Puts the name in by plain replacement, not by a format call, so a "%" inside a file name is left
// as it is. Only the first "%s" is replaced.
String FormatName(TFileDialogText AText, const String& AName) {
  String text = FileDialogText(AText);
  const size_t at = text.find(u"%s");
  if (at != String::npos) text.replace(at, 2, AName);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// TFileDialogButton

void TFileDialogButton::Paint(TCanvas& ACanvas) {
  const TRect r = ClientRect();
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  ACanvas.Brush.Color = nx_graphics::clBtnFace;
  ACanvas.FillRect(r);
  TRect edge = r;
  ACanvas.DrawEdge(edge, nx_graphics::EDGE_RAISED, nx_graphics::BF_RECT);
  if (Focused()) {
    ACanvas.Brush.Color = nx_graphics::clWindowFrame;
    ACanvas.FrameRect(TRect{r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3});
  }
  // The face is already filled, so the caption is drawn with a clear brush over it. The font is
  // assigned before its colour, because the assignment would replace the colour.
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsClear;
  ACanvas.Font = Font();
  ACanvas.Font.Color = Enabled() ? nx_graphics::clBtnText : nx_graphics::clGrayText;
  TRect text = r;
  ACanvas.DrawText(Text(), text, nx_graphics::DT_CENTER | nx_graphics::DT_VCENTER | nx_graphics::DT_SINGLELINE);
}

void TFileDialogButton::Click() {
  TWinControl::Click();
  if (OnPress) OnPress(this);
}

void TFileDialogButton::DoEnter() {
  TWinControl::DoEnter();
  Invalidate();
}

void TFileDialogButton::DoExit() {
  TWinControl::DoExit();
  Invalidate();
}

void TFileDialogButton::KeyDown(Word& AKey, TShiftState AShift) {
  TWinControl::KeyDown(AKey, AShift);
  // The inherited handler runs first and may change AKey; the button acts only on what is left.
  // The key is zeroed before Click, so it already counts as used while OnPress runs.
  if (AKey == VK_RETURN || AKey == VK_SPACE) {
    AKey = 0;
    Click();
  }
}

// ---------------------------------------------------------------------------
// TFileDialogForm

TFileDialogForm::TFileDialogForm(TKind AKind, const String& ATitle, const String& ACaption)
    : TCustomForm(nullptr), fKind(AKind), fCaption(ACaption) {
  const TFileDialogText confirm = AKind == TKind::fkOpen   ? TFileDialogText::fdtOpen
                                  : AKind == TKind::fkSave ? TFileDialogText::fdtSave
                                                           : TFileDialogText::fdtSelectFolder;
  // A folder dialog ignores ATitle and takes the confirm text as its title; the other kinds do so
  // only when ATitle is empty.
  SetText(ATitle.empty() || AKind == TKind::fkFolder ? FileDialogText(confirm) : ATitle);
  SetColor(nx_graphics::clBtnFace);
  SetBounds(0, 0, Scaled(520), Scaled(360));
  SetPosition(TPosition::poOwnerFormCenter);
  // The tab order follows the order of the place calls. A folder dialog runs name edit, folder
  // list, confirm, cancel (0 to 3); the others run folder list, file list, name edit, filter,
  // confirm, cancel (0 to 5).
  int order = 0;
  auto place = [&](TWinControl* AControl) {
    AControl->SetParent(this);
    AControl->SetTabStop(true);
    AControl->SetTabOrder(order++);
  };
  fNameEdit = new TCustomEdit(this);
  if (AKind == TKind::fkFolder) place(fNameEdit);
  fFolderList = new TListBox(this);
  place(fFolderList);
  fFolderList->OnDblClick = [this](TObject*) { OpenFolderEntry(fFolderList->ItemIndex()); };
  // The file list and the filter combo exist only outside the folder kind and stay null in it,
  // which is why FillFiles, SetFilter and FilterIndex test for null.
  if (AKind != TKind::fkFolder) {
    fFileList = new TListBox(this);
    place(fFileList);
    fFileList->OnChange = [this](TObject*) { FileClicked(); };
    // FileClicked runs first so that Confirm finds the double-clicked name in the edit and its
    // real bytes in fPickedName.
    fFileList->OnDblClick = [this](TObject*) {
      FileClicked();
      Confirm();
    };
    place(fNameEdit);
    fFilterCombo = new TComboBox(this);
    fFilterCombo->SetStyle(TComboBoxStyle::csDropDownList);
    place(fFilterCombo);
    fFilterCombo->OnChange = [this](TObject*) { FillFiles(); };
  }
  fConfirm = new TFileDialogButton(this);
  fConfirm->SetText(FileDialogText(confirm));
  place(fConfirm);
  fConfirm->OnPress = [this](TObject*) { Confirm(); };
  fCancel = new TFileDialogButton(this);
  fCancel->SetText(FileDialogText(TFileDialogText::fdtCancel));
  place(fCancel);
  fCancel->OnPress = [this](TObject*) { SetModalResult(mrCancel); };
  Layout();
  SetActiveControl(fKind == TKind::fkFolder ? static_cast<TWinControl*>(fFolderList) : fNameEdit);
}

// Places the controls in design units of the 520 x 360 form, each scaled on its own. The right
// edges meet at 512, as in 8 + 504 or 420 + 92, which leaves a margin of 8. Paint draws the labels
// at matching positions, so the two must be changed together.
void TFileDialogForm::Layout() {
  if (fKind == TKind::fkFolder) {
    fNameEdit->SetBounds(Scaled(90), Scaled(30), Scaled(422), Scaled(22));
    fFolderList->SetBounds(Scaled(8), Scaled(60), Scaled(504), Scaled(250));
    fConfirm->SetBounds(Scaled(292), Scaled(322), Scaled(120), Scaled(28));
    fCancel->SetBounds(Scaled(420), Scaled(322), Scaled(92), Scaled(28));
    return;
  }
  fFolderList->SetBounds(Scaled(8), Scaled(30), Scaled(172), Scaled(220));
  fFileList->SetBounds(Scaled(188), Scaled(30), Scaled(324), Scaled(220));
  fNameEdit->SetBounds(Scaled(110), Scaled(262), Scaled(290), Scaled(22));
  fFilterCombo->SetBounds(Scaled(110), Scaled(294), Scaled(290), Scaled(22));
  fConfirm->SetBounds(Scaled(410), Scaled(260), Scaled(102), Scaled(26));
  fCancel->SetBounds(Scaled(410), Scaled(292), Scaled(102), Scaled(26));
}

void TFileDialogForm::Paint(TCanvas& ACanvas) {
  const TRect r = ClientRect();
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  ACanvas.Brush.Color = Color();
  ACanvas.FillRect(r);
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsClear;
  ACanvas.Font = Font();
  ACanvas.Font.Color = nx_graphics::clWindowText;
  // DT_NOPREFIX keeps an "&" in a folder name visible instead of turning it into an underline, and
  // a path too long for the space ends in an ellipsis.
  auto label = [&](const String& AText, int AX, int AY, int ARight) {
    TRect t{AX, AY, ARight, AY + Scaled(20)};
    ACanvas.DrawText(AText, t, nx_graphics::DT_LEFT | nx_graphics::DT_VCENTER | nx_graphics::DT_SINGLELINE |
                                   nx_graphics::DT_END_ELLIPSIS | nx_graphics::DT_NOPREFIX);
  };
  if (fKind == TKind::fkFolder) {
    label(fCaption, Scaled(8), Scaled(6), r.Right - Scaled(8));
    label(FileDialogText(TFileDialogText::fdtFolderLabel), Scaled(8), Scaled(31), Scaled(88));
    return;
  }
  label(FileDialogText(TFileDialogText::fdtFolderLabel), Scaled(8), Scaled(6), Scaled(80));
  label(Folder(), Scaled(80), Scaled(6), r.Right - Scaled(8));
  label(FileDialogText(TFileDialogText::fdtNameLabel), Scaled(8), Scaled(263), Scaled(108));
  label(FileDialogText(TFileDialogText::fdtTypeLabel), Scaled(8), Scaled(295), Scaled(108));
}

String TFileDialogForm::Folder() const { return Utf8ToString(fFolder); }
String TFileDialogForm::Chosen() const { return Utf8ToString(fChosen); }

// Trimmed because ChangeFolder compares it with a trimmed folder: "/data/" is kept as "/data". It
// takes effect at the next ChangeFolder, so it has to be set before the first listing.
void TFileDialogForm::SetRoot(const std::string& ARoot) { fRoot = ARoot.empty() ? std::string("/") : TrimSlash(ARoot); }

bool TFileDialogForm::ChangeFolder(const std::string& AFolder) {
  const std::string folder = TrimSlash(AFolder);
  DIR* dir = FsOpendir(folder.c_str());
  // Returns before any member is touched, so the old listing stays whole when the folder cannot be
  // opened.
  if (!dir) return false;
  std::vector<TFileDialogEntry> folders, files;
  while (struct dirent* e = FsReaddir(dir)) {
    const std::string name = e->d_name;
    // Skips hidden entries and with them "." and ".."; the way up is added by hand below.
    if (name.empty() || name[0] == '.') continue;
    // A link is listed as what it points to; nothing is entered until the user picks it.
    struct stat st{};
    // An entry whose stat fails is listed among the files.
    const bool isFolder = FsStat(JoinPath(folder, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    (isFolder ? folders : files).push_back(TFileDialogEntry{Utf8ToString(name), name, isFolder});
  }
  FsClosedir(dir);
  // Compares the bytes of the names, so capitals sort before small letters: "Zeta" comes before
  // "alpha".
  auto byName = [](const TFileDialogEntry& A, const TFileDialogEntry& B) { return A.Name < B.Name; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  // Inserted after the sort so that it stays in the first row. The root set by SetRoot and "/"
  // itself get no such row.
  if (folder != fRoot && folder != "/") folders.insert(folders.begin(), TFileDialogEntry{u"..", "..", true});
  fFolder = folder;
  fFolders = std::move(folders);
  fFiles = std::move(files);
  std::vector<String> shown;
  for (const TFileDialogEntry& e : fFolders) shown.push_back(e.Shown);
  fFolderList->SetItems(shown);
  if (!fFolders.empty()) fFolderList->SetItemIndex(0);
  // In a folder dialog the edit follows the listed folder, so confirming at once chooses that
  // folder. The other kinds keep the typed name and refill the file list.
  if (fKind == TKind::fkFolder) {
    fNameEdit->SetText(Folder());
  } else {
    FillFiles();
  }
  Invalidate();
  return true;
}

// Splits the filter at each "|" and pairs the parts. "Text|*.txt|All|*.*" gives the descriptions
// "Text" and "All" with the patterns "*.txt" and "*.*". A last description without patterns is
// dropped, and an empty filter gives no pairs.
void TFileDialogForm::SetFilter(const String& AFilter, int AIndex) {
  if (!fFilterCombo) return;
  std::vector<String> parts;
  size_t start = 0;
  for (;;) {
    const size_t bar = AFilter.find(u'|', start);
    parts.push_back(AFilter.substr(start, bar == String::npos ? String::npos : bar - start));
    if (bar == String::npos) break;
    start = bar + 1;
  }
  std::vector<String> descriptions;
  fPatterns.clear();
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    descriptions.push_back(parts[i]);
    fPatterns.push_back(parts[i + 1]);
  }
  fFilterCombo->SetItems(descriptions);
  if (!descriptions.empty())
    fFilterCombo->SetItemIndex(std::clamp(AIndex, 1, static_cast<int>(descriptions.size())) - 1);
  // The patterns have changed, so the list is filled again here without relying on the combo to
  // report its new index.
  FillFiles();
}

// Turns the combo's 0-based row into the 1-based index that SetFilter takes; a folder dialog,
// having no combo, answers 1.
int TFileDialogForm::FilterIndex() const { return fFilterCombo ? fFilterCombo->ItemIndex() + 1 : 1; }

// Works from fFiles in memory, so a change of filter does not read the disk again.
void TFileDialogForm::FillFiles() {
  if (!fFileList) return;
  std::vector<std::string> patterns;
  const int index = fFilterCombo->ItemIndex();
  if (index >= 0 && index < static_cast<int>(fPatterns.size())) {
    const std::string all = StringToUtf8(fPatterns[static_cast<size_t>(index)]);
    size_t start = 0;
    for (;;) {
      const size_t semi = all.find(';', start);
      const std::string p = all.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
      // For fnmatch "*.*" would demand a dot in the name, so it becomes "*" and also lets "README"
      // through. Empty pieces, as in "*.a;;*.b", are skipped.
      if (!p.empty()) patterns.push_back(p == "*.*" ? std::string("*") : p);
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
  }
  std::vector<String> shown;
  std::vector<TFileDialogEntry> listed;
  for (const TFileDialogEntry& e : fFiles) {
    // With no patterns at all, each file is shown. Otherwise one matching pattern is enough,
    // whatever the case of the letters, and it is tested against the bytes on disk rather than the
    // shown text.
    bool match = patterns.empty();
    for (const std::string& p : patterns) match = match || fnmatch(p.c_str(), e.Name.c_str(), FNM_CASEFOLD) == 0;
    if (!match) continue;
    shown.push_back(e.Shown);
    listed.push_back(e);
  }
  // The file list shows the matching files; fFiles keeps every file of the folder.
  fFileList->SetItems(shown);
  fListed = std::move(listed);
}

void TFileDialogForm::OpenFolderEntry(int AIndex) {
  if (AIndex < 0 || AIndex >= static_cast<int>(fFolders.size())) return;
  const TFileDialogEntry entry = fFolders[static_cast<size_t>(AIndex)];
  // ".." is resolved by cutting the last part off the path, so after stepping into a linked folder
  // it leads back to the folder that holds the link.
  ChangeFolder(entry.Name == ".." ? ParentOf(fFolder) : JoinPath(fFolder, entry.Name));
}

void TFileDialogForm::FileClicked() {
  const int i = fFileList->ItemIndex();
  if (i < 0 || i >= static_cast<int>(fListed.size())) return;
  // Keeps the bytes and the shown text together: Confirm uses the bytes only while the edit still
  // holds exactly this text, so typing over it drops the pick.
  fPickedName = fListed[static_cast<size_t>(i)].Name;
  fPickedShown = fListed[static_cast<size_t>(i)].Shown;
  fNameEdit->SetText(fPickedShown);
}

// With "/a" listed, "b.txt" gives "/a/b.txt", and "/c/" gives "/c". A relative name keeps a
// trailing "/".
std::string TFileDialogForm::Resolve(const std::string& AName) const {
  if (!AName.empty() && AName[0] == '/') return TrimSlash(AName);
  return JoinPath(fFolder, AName);
}

bool TFileDialogForm::Ask(const String& AText, bool AQuestion) {
  // The application's own box (the module's dialog services: the framework's message box on
  // a screen), modal over this dialog with the focus, in the application's look; the window
  // system's box would stand apart and let the keys pressed meanwhile reach this dialog.
  if (AQuestion) return ::DialogServices()->ShowMessageBox(Text(), AText, mdConfirm, mdbYesNo, 1) == mrYes;
  ::DialogServices()->ShowMessageBoxOk(Text(), AText, mdWarning);
  return false;
}

bool TFileDialogForm::Confirm() {
  const String typed = fNameEdit->Text();
  // The name picked in the file list keeps its real bytes, also where they do not decode.
  const std::string name = !fPickedName.empty() && typed == fPickedShown ? fPickedName : StringToUtf8(typed);
  if (fKind == TKind::fkFolder) {
    // An emptied edit means the folder now listed.
    const std::string folder = name.empty() ? fFolder : Resolve(name);
    if (!IsFolderPath(folder)) {
      Ask(FormatName(TFileDialogText::fdtFolderMissing, Utf8ToString(folder)), false);
      return false;
    }
    // Resolve leaves the "/" at the end of a relative name, so "sub/" typed in "/a" is cut to
    // "/a/sub" here.
    fChosen = TrimSlash(folder);
    SetModalResult(mrOk);
    return true;
  }
  // Nothing is named: the dialog stays open without a message.
  if (name.empty()) return false;
  std::string path = Resolve(name);
  // A name that turns out to be a folder is entered instead of chosen, and the edit is cleared for
  // the name of a file inside it.
  if (IsFolderPath(path)) {
    ChangeFolder(path);
    fNameEdit->SetText(String());
    return false;
  }
  if (fKind == TKind::fkSave) {
    // The search for a dot starts at the last slash, so dots in folder names do not count. With
    // the extension "txt", "/v1.2/report" becomes "/v1.2/report.txt" and "/v1.2/report.md" stays.
    // The "." is added here, so the extension is given without one.
    const size_t slash = path.find_last_of('/');
    if (!fDefaultExt.empty() && path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos)
      path += "." + StringToUtf8(fDefaultExt);
    // Tested after the extension is added, so the question is about the file that would really be
    // replaced. Without ofOverwritePrompt an existing file is accepted unasked.
    if (PathExists(path) && (fOptions & ofOverwritePrompt) &&
        !Ask(FormatName(TFileDialogText::fdtOverwrite, Utf8ToString(path)), true))
      return false;
  } else if (!PathExists(path)) {
    Ask(FormatName(TFileDialogText::fdtFileMissing, Utf8ToString(path)), false);
    return false;
  }
  fChosen = path;
  SetModalResult(mrOk);
  return true;
}

bool TFileDialogForm::DialogKey(Word AKey, TShiftState AShift) {
  if (AKey == VK_ESCAPE) {
    SetModalResult(mrCancel);
    return true;
  }
  if (AKey == VK_RETURN) {
    // Enter in the folder list steps into the selected folder; from other controls it confirms
    // when it arrives here.
    if (ActiveControl() == fFolderList) OpenFolderEntry(fFolderList->ItemIndex());
    else Confirm();
    return true;
  }
  return TCustomForm::DialogKey(AKey, AShift);
}

// ---------------------------------------------------------------------------
// TOpenDialog

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TOpenDialog::Execute() {
  TCustomForm* active = Application().ActiveForm();
  return Execute(active && active->HandleAllocated() ? active->Handle() : 0);
}

bool TOpenDialog::Execute(HWND AParentWnd) {
  TOpenFileNameData data;
  data.hwndOwner = AParentWnd;
  // Goes through the virtual TaskModalDialog, so a descendant can change the owner in the record
  // or wrap the run; its result is what Execute returns.
  return TaskModalDialog([this](TOpenFileNameData& AData) { return RunDialog(AData); }, data);
}

namespace {
// Climbs from the window's control to the nearest form, the control itself included. Gives null
// for window 0 or when no form is found.
TCustomForm* FormOfWindow(HWND AWindow) {
  TWinControl* c = AWindow ? Application().FindControl(AWindow) : nullptr;
  while (c && !dynamic_cast<TCustomForm*>(c)) c = c->Parent();
  return dynamic_cast<TCustomForm*>(c);
}
}  // namespace

bool TOpenDialog::RunDialog(TOpenFileNameData& AData) {
  TFileDialogForm form(IsSaveDialog() ? TFileDialogForm::TKind::fkSave : TFileDialogForm::TKind::fkOpen, fTitle,
                       String());
  form.SetPopupParent(FormOfWindow(AData.hwndOwner));
  form.SetOptions(fOptions);
  form.SetDefaultExt(fDefaultExt);
  const std::string file = StringToUtf8(fFileName);
  // A path in FileName wins over InitialDir: "/a/b.txt" starts in "/a" with "b.txt" in the edit,
  // and "/b.txt" starts in "/". A bare "b.txt" starts in InitialDir.
  const size_t slash = file.find_last_of('/');
  std::string start = slash != std::string::npos ? file.substr(0, slash == 0 ? 1 : slash) : StringToUtf8(fInitialDir);
  if (start.empty() || !form.ChangeFolder(start)) form.ChangeFolder(CurrentFolder());
  // The files are listed by now, so this call narrows them to the filter before the form is shown.
  form.SetFilter(fFilter, fFilterIndex);
  form.NameEdit()->SetText(Utf8ToString(slash != std::string::npos ? file.substr(slash + 1) : file));
  // Leaves FileName and FilterIndex as they were when the user cancels.
  if (form.ShowModal() != mrOk) return false;
  fFileName = form.Chosen();
  fFilterIndex = form.FilterIndex();
  return true;
}

bool SelectDirectory(const String& ACaption, const String& ARoot, String& ADirectory, TSelectDirExtOpts,
                     TWinControl* AParent) {
  TFileDialogForm form(TFileDialogForm::TKind::fkFolder, String(), ACaption);
  TCustomForm* parent = nullptr;
  // Starts with AParent itself and stops at the first form; without one the dialog has no popup
  // parent.
  for (TWinControl* c = AParent; c && !parent; c = c->Parent()) parent = dynamic_cast<TCustomForm*>(c);
  form.SetPopupParent(parent);
  // Must come before ChangeFolder, which decides from the root whether to offer "..".
  form.SetRoot(StringToUtf8(ARoot));
  const std::string start = StringToUtf8(ADirectory);
  if (start.empty() || !form.ChangeFolder(start)) form.ChangeFolder(CurrentFolder());
  if (form.ShowModal() != mrOk) return false;
  ADirectory = form.Chosen();
  return true;
}

}  // namespace nx_widgets

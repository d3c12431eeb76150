/*
 * Writes controls as indented blocks (an "object name: class" head, property lines, nested child
 * blocks, then "end") and reads them back into a panel. LoadControl creates the control through
 * the panel and checks where it may sit. ReadBody then reads its properties and calls LoadControl
 * again for each nested object, so loading recurses down the tree. Each level opens a
 * TLoadingScope on the panel's loading counter; only the outermost scope applies or clears the
 * deferred references. The default IndexInParent, RegroupControls and UngroupControl are also
 * defined here, and the last two work through the panel's selection.
 */
#include "textformat/ObjectText.h"

#include <memory>
#include <string>

#include "base/TextHelpers.h"
#include "history/History.h"
#include "props/PropList.h"
#include "props/PropRefList.h"
#include "props/TextFormat.h"

namespace pv::graphics {

// Scans the parent's children in order; it also gives -1 when the parent does not list this
// control.
int IDocControl::IndexInParent() const {
  const IDocControl* parent = Parent();
  if (!parent) return -1;
  for (int i = 0; i < parent->ChildCount(); ++i) {
    if (parent->Child(i) == this) return i;
  }
  return -1;
}

IDocControl* IDocPanel::RegroupControls(std::string_view groupClass, IDocControl&, IDocControl*,
                                        const std::vector<IDocControl*>& members, const TWideRect&) {
  // The selection is cleared first so the group holds only the members. Parent, layer and
  // rectangle are ignored here, and the result is whatever GroupSelection gives, which is none for
  // an empty member list.
  UnselectAll();
  for (IDocControl* member : members) Select(*member);
  return GroupSelection(groupClass);
}

void IDocPanel::UngroupControl(IDocControl& group) {
  UnselectAll();
  Select(group);
  UngroupSelection();
}

std::string NameText(std::string_view name) {
  // A name is quoted when it begins or ends with a blank, begins with a quote, or holds a
  // character below 32. For example "a b" stays plain and " a" is quoted.
  bool coded = !name.empty() && (name.front() == ' ' || name.back() == ' ' || name.front() == '\'');
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 32) coded = true;
  }
  // Every character that triggers the coding is one that QuoteValue quotes too.
  return coded ? QuoteValue(name) : std::string(name);
}

std::string ReadNameText(std::string_view text) {
  // The two-character minimum keeps a lone "'" from being unquoted, so a one-quote name saved
  // plainly reads back as itself.
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') return UnquoteValue(text);
  return std::string(text);
}

void SaveObject(TVexaFiler& filer, IDocControl& control, std::string_view indent) {
  std::string head(indent);
  // For example, a control named Box1 of class TVexaBox at indent "  " gives "  object Box1:
  // TVexaBox".
  head.append("object ").append(NameText(control.GetName())).append(": ").append(control.ClassName());
  filer.SaveLine(head);
  const std::string inner = std::string(indent) + "  ";
  control.Props().SaveToFiler(filer, inner);
  for (int i = 0; i < control.ChildCount(); ++i) SaveObject(filer, *control.Child(i), inner);
  filer.SaveLine(std::string(indent) + "end");
  // Counted after the children are written, so the saved count follows the total that CountObjects
  // gives for the same tree.
  filer.SetSaved(filer.Saved() + 1);
}

int CountObjects(const IDocControl& control) {
  // The control itself plus every descendant, at any depth.
  int count = 1;
  for (int i = 0; i < control.ChildCount(); ++i) count += CountObjects(*control.Child(i));
  return count;
}

// The depth is the counter after BeginLoading, so the outermost scope has the lowest value.
TLoadingScope::TLoadingScope(IDocPanel& panel) : panel_(panel), depth_(panel.BeginLoading()) {}

TLoadingScope::~TLoadingScope() {
  if (finished_) return;
  // A scope left without Finish (a throw, or an early return) discards the deferred references,
  // and only when it is the outermost. finished_ keeps EndLoading from being called twice.
  if (panel_.EndLoading() == 0) panel_.RefList().Clear();
}

void TLoadingScope::Finish() {
  if (finished_) return;
  finished_ = true;
  if (panel_.EndLoading() == 0) panel_.RefList().Apply();
}

namespace {

// The panel's reference list is attached to the control's properties while they are read.
class TRefListAttached {
 public:
  // The previous list is put back in the destructor, so it returns even when LoadProp throws.
  TRefListAttached(TPropList& list, TPropRefList& refs) : list_(list), previous_(list.RefList()) {
    list_.SetRefList(&refs);
  }
  ~TRefListAttached() { list_.SetRefList(previous_); }
  TRefListAttached(const TRefListAttached&) = delete;
  TRefListAttached& operator=(const TRefListAttached&) = delete;

 private:
  TPropList& list_;
  TPropRefList* previous_;
};

// Frees the control unless the caller clears the pointer once loading has succeeded.
struct FreeOnFailure {
  IDocPanel& panel;
  IDocControl* control;
  ~FreeOnFailure() {
    if (control) panel.FreeControl(control);
  }
};

// Layers may sit only under the layers root and schemes only under the schemes root; either is
// attached to its root when no parent is given. Any other control needs a parent unless
// keepParentless is set.
bool IsPlaced(IDocPanel& panel, IDocControl& control, IDocControl* parent, bool keepParentless) {
  if (panel.IsLayer(control)) {
    if (!parent) {
      control.SetParent(panel.LayersRoot());
      return true;
    }
    return parent == panel.LayersRoot();
  }
  if (panel.IsScheme(control)) {
    if (!parent) {
      control.SetParent(panel.SchemesRoot());
      return true;
    }
    return parent == panel.SchemesRoot();
  }
  return parent || keepParentless;
}

// Reads until an "end" line or until the filer runs dry. Loaded still runs when the data stops
// without "end".
void ReadBody(TVexaFiler& filer, IDocPanel& panel, IDocControl& control, bool clipboard) {
  TPropList& props = control.Props();
  std::string line;
  while (filer.ReadLine(line)) {
    if (IsBlockEnd(line)) break;
    if (StartsWithKeyword(line, "object")) {
      LoadControl(filer, panel, &control, false, line, clipboard);
      continue;
    }
    if (!StartsWithKeyword(line, "property") && filer.CheckSkipBlock(line)) continue;
    TRefListAttached attached(props, panel.RefList());
    props.LoadProp(filer, line);
  }
  control.Loaded();
}

}  // namespace

IDocControl* LoadControl(TVexaFiler& filer, IDocPanel& panel, IDocControl* parent, bool keepParentless,
                         std::string_view line, bool clipboard) {
  if (!panel.HasControlClasses()) return nullptr;
  IDocControl* control = nullptr;
  {
    // Recording stays off for the per-property changes; the creation is recorded once by
    // ControlCreatedByLoad after this block closes.
    TRecordingOff recordingOff(panel.History());
    TLoadingScope loading(panel);
    // Each nested object adds a level, so the depth limit stops data from recursing without bound.
    if (loading.Depth() > kMaxObjectDepth) throw EDataFormatError();
    const size_t colon = line.rfind(':');
    if (colon == std::string_view::npos || colon < 1) {
      filer.SkipBlock();
      // Finish on each skipped path lets an outermost scope still apply the references already
      // collected.
      loading.Finish();
      return nullptr;
    }
    const std::string_view className = TrimBlanks(line.substr(colon + 1));
    // "object" is six characters, so the name lies between there and the last colon. For "object
    // Box1: TVexaBox" the colon is at 11, the name is "Box1" and the class is "TVexaBox".
    const std::string_view name = colon > 6 ? TrimBlanks(line.substr(6, colon - 6)) : std::string_view();
    control = panel.CreateControl(className, parent);
    if (!control) {
      filer.SkipBlock();
      loading.Finish();
      return nullptr;
    }
    FreeOnFailure guard{panel, control};
    control->SetName(ReadNameText(name));
    if (!IsPlaced(panel, *control, parent, keepParentless)) {
      filer.SkipBlock();
      loading.Finish();
      return nullptr;  // the guard frees the misplaced control
    }
    ReadBody(filer, panel, *control, clipboard);
    if (clipboard) {
      if (!control->Layer()) {
        TCustomProp* layer = control->Props().PropByName("Layer");
        // A pasted control without a layer goes on the active layer, unless its Layer property
        // exists and is not stored.
        if (!layer || !layer->HasFlag(pfNotStored)) control->SetLayer(panel.ActiveLayer());
      }
      // Only controls placed directly in a scheme are selected, so nested children of pasted
      // groups are not.
      if (control->Parent() && panel.IsScheme(*control->Parent())) panel.Select(*control);
    }
    loading.Finish();
    // Clearing the guard keeps the control once it is fully read.
    guard.control = nullptr;
  }
  panel.ControlCreatedByLoad(*control);
  return control;
}

}  // namespace pv::graphics

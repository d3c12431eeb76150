#pragma once
// Seeded random sequences of ordinary edits on a panel with the null window, checked after
// every step for the two promises of the document: a saved text reads back to the same text,
// and every change of the text is an undo step whose undo and redo give back exactly the texts
// seen on the way. A failing sequence shrinks to a short one, printed as a test to paste.
//
// A sequence is a document (edits run with the history off, in an empty panel) followed by
// the edits that are checked. An edit names its controls by position in the document's
// current list of controls, taken modulo its length, so that any part of a sequence still
// runs after others are dropped.

#include <cstdint>
#include <string>
#include <vector>

namespace pv::graphics::test {

enum class TEditKind : uint8_t {
  AddControl,     // a: class, b/c: left/top, d: size
  AddLayer,       // a: made active when odd
  AddScheme,      // a: made active when odd
  Select,         // a: the only selected control
  SelectAlso,     // a: added to the selection
  SelectAll,      // every child of the active scheme
  MoveSelection,  // a, b: dx, dy
  ResizeSelection,  // a: handle, b/c: dx, dy, d: proportional when odd
  RotateSelection,  // a: quarter turns, b: mirrored when odd
  DeleteSelection,
  GroupSelection,
  UngroupSelection,
  Link,           // a: connector, b: end (odd: B), c: control linked, d: side of it
  Unlink,         // a: connector, b: end
  CloneSource,    // a: clone, b: its new source
  SetProperty,    // a: control, b: property, c: value
  Rename,         // a: control, b: name
  Bracket,        // a: control, b/c/d: what the update changes
  Reparent,       // a: control, b: new parent (a group or a scheme)
  MoveToLayer,    // a: control, b: layer
  SetPoints,      // a: control with points, b/c: shape of the new points
  SetPointType,   // a: curve, b: point, c: type (any of the four)
  SetMixedPoints,  // a: curve, b: figures and segments, c: ends, d: raw types when 3 mod 4
  DeletePoints,   // a: curve, b: point, c: how many deletions, down to the last point
  CutPaste,       // a: 0 cut, 1 copy and paste, 2 cut and paste
  ActiveLayer,    // a: layer
  LockLayer,      // a: layer, b: ReadOnly toggled when even, Moveable when odd
  MoveToPanel,    // a: control, b: into the second panel's scheme, left parentless there,
                  // back into this panel's scheme by MoveToPanel, or back by AddChild
  ForeignPaste,   // a: plain text when even, a picture when odd
  DragCopy,       // a: dropped on this panel when even, on the second one when odd; b/c: where
  SwitchPanel,    // the edits after it work on the other panel (and the moves go the other way)
  PropertyList,   // a: object (control, layer, scheme, either root, the grid), b: property,
                  // c: sub-property, nested ones too (none when 0 mod 5), d: value
  ShapeToCurve,   // a: shape, b: the shape deleted when odd
  NestedGroup,    // a, b: grouped, c: grouped with that group; d: the outer or the inner
                  // ungrouped, the outer moved or resized
  LinkedTarget,   // a: connector, b: control linked, c: end and side; d: the control moved,
                  // resized, turned or deleted
  CloneSourceEdit,  // a: clone, b/c: a new source first when it has none or b is 4 mod 5;
                    // d: the source resized, a property of it set, given a layer or deleted
  SchemeEdit,     // a: scheme, b: added, deleted, moved, renamed, made Default, made active; c: how
  GridEdit,       // a: size across or down, colours, snapping, snap style, showing; b: value
  DocumentSize,   // a: width, height or connector gap; b: value, the edges included
  TextFormat,     // a: control, b: name, hint lines, text lines, font style, pitch, charset,
                  // Grayed, PreciseJustify; c/d: the value
  PathMove,       // a: control with points, b: point, c: delta, d: MovePathPoint or MovePathSegment
  LayerEdit,      // a: control, b: SetLayer, the Layer property by name, a layer deleted; c: layer
  CrossPaste,     // a: control selected, copied, pasted in the other panel and (d even) back
  NestedBracket,  // a: control, b/c/d: what the brackets inside each other change
  RotateControl,  // a: control, b: angle and mirror, c: centre, d: Rotate or RotatePoints
  OwnFormatPaste,  // a: controls of our format as another writer puts them on the clipboard
                   // (without IDs, on a layer named or unknown, an arc as wide as the range, a
                   // closed curve whose IsSolid says otherwise), b/c: where; the panel painted
  Count
};

struct TEdit {
  TEditKind kind;
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
  int32_t d = 0;
};

struct TEditSequence {
  std::vector<TEdit> document;
  std::vector<TEdit> edits;
};

// A document of 5 to 14 controls and 30 to 40 edits from the seed (exactly `edits` of them
// when given).
TEditSequence RandomEditSequence(uint64_t seed, int edits = 0);

// Runs the sequence on a fresh panel, with a second panel that controls move to and are
// dropped on, and that SwitchPanel makes the one edited (both panels' texts and histories are
// checked); empty when every promise held, else what broke (its first word names the kind of
// fault).
std::string RunEditSequence(const TEditSequence& sequence);

// The shortest sequence found by dropping edits, dropping document parts and zeroing numbers
// that still fails with the same kind of fault.
TEditSequence ShrinkEditSequence(const TEditSequence& failing, const std::string& failure);

// C++ text that rebuilds the sequence as a test of RunEditSequence.
std::string FormatEditSequence(const TEditSequence& sequence, const std::string& failure);

}  // namespace pv::graphics::test

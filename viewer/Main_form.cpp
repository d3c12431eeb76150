/*
 * Holds the viewer's main window: a side column of buttons, a list box of the drawing's layers and
 * entity lists, counters and options, beside a splitter with the zoom panel above the document
 * view. Loaded DXF files become one drawing: the first load is kept and later ones are merged into
 * it, with the extents widened. selection_ mirrors the list items selected in the list box, and
 * painting, saving and tracking all work from that selection. A timer started by mouse moves
 * tracks the nearest or containing entity and shows its point in the tracking form, and a
 * Shift-press then release moves that point. Deleting removes the chosen lists from their layers
 * but keeps block lists that other lists still insert.
 */
#include "Main_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

#include "DXF_write.h"
#include "VexaDxfImport.h"
#include "panel/VexaPanel.h"
#include "forms/Clipboard.h"
#include "forms/Handlers.h"
#include "forms/Hourglass.h"

namespace pv::viewer {

namespace {

// kKindRole holds an ItemKind and kObjectRole, at Qt::UserRole + 1, holds the layer or list
// pointer stored as a quintptr.
enum ItemRole { kKindRole = Qt::UserRole, kObjectRole };
enum ItemKind { kDrawingItem, kLayerItem, kListItem };

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The pointer is the one RebuildEntityList stored. It is only valid while the list box matches the
// drawing, which is why every load and delete rebuilds the list box.
Entity_List* ListOf(const QListWidgetItem* item) {
  if (item->data(kKindRole).toInt() != kListItem) return nullptr;
  return reinterpret_cast<Entity_List*>(item->data(kObjectRole).value<quintptr>());
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption, bool checked) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setChecked(checked);
  return box;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromUtf8(name));
  return button;
}

// A caption and its value label in one row of a grid.
QLabel* Counter(QGridLayout* grid, int row, const char* caption, const char* name) {
  grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
  auto* value = new QLabel(QStringLiteral("0"));
  value->setObjectName(QString::fromUtf8(name));
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(value, row, 1);
  return value;
}

// Any insert among the entity (or inside it, for a block) that takes its blocks from the list.
bool UsesBlockList(const DXF_Entity& entity, const Entity_List& blocks) {
  // Only an insert whose block list is this very object counts. Blocks are searched recursively,
  // so an insert nested inside a block definition also keeps the list in use.
  if (const auto* insert = dynamic_cast<const Insert_*>(&entity)) return insert->BlockList() == &blocks;
  if (const auto* block = dynamic_cast<const Block_*>(&entity)) {
    for (const auto& e : block->Entities()) {
      if (UsesBlockList(*e, blocks)) return true;
    }
  }
  return false;
}

// Only the DXF filter writes: a name that does not end in ".dxf", in any case, gets it.
std::string DxfSaveName(const forms::FileDialogResult& chosen) {
  // For any filter other than the DXF one the name is empty. With the DXF filter, "plan.Dxf" is
  // kept as it is, "plan" becomes "plan.dxf" and "plan.dwg" becomes "plan.dwg.dxf".
  if (chosen.filterIndex != 1) return {};
  std::string extension = std::filesystem::path(chosen.fileName).extension().string();
  // Each byte goes through unsigned char, because std::toupper is undefined for negative char
  // values such as UTF-8 bytes.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return extension == ".DXF" ? chosen.fileName : chosen.fileName + ".dxf";
}

}  // namespace

// The widgets must exist first: FormCreate only resets state and makes the importer, which works
// next to the panel that BuildComponents has already made.
TCAD_Demo_Form::TCAD_Demo_Form(TThinking_box& busy, QWidget* parent) : QWidget(parent), busy_(busy) {
  setObjectName(QStringLiteral("CAD_Demo_Form"));
  setWindowTitle(QStringLiteral("Planview"));
  BuildComponents();
  forms::Guarded(this, [&] { FormCreate(); });
}

TCAD_Demo_Form::~TCAD_Demo_Form() {
  // The timer stops first so that Track_timerTimer cannot run while the members it reads are being
  // torn down.
  Track_timer.SetEnabled(false);
  selection_.lists.clear();
  DestroyDocumentView();
}

void TCAD_Demo_Form::BuildComponents() {
  auto* side = new QWidget(this);
  side->setFixedWidth(200);
  auto* column = new QVBoxLayout(side);
  column->setContentsMargins(4, 4, 4, 4);

  LoadButton = Button(side, "LoadButton", "Load Data");
  SaveButton = Button(side, "SaveButton", "Save Data");
  CopyClipButton = Button(side, "CopyClipButton", "Copy to Clipboard");
  for (QPushButton* b : {LoadButton, SaveButton, CopyClipButton}) column->addWidget(b);
  // ConvertButton is only created inside BuildDocumentView, so this index is saved now and the
  // button is inserted here later, right under "Copy to Clipboard".
  const int convertRow = column->count();

  Files_listbox = new QListWidget(side);
  Files_listbox->setObjectName(QStringLiteral("Files_listbox"));
  Files_listbox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Key events reach the list box itself, but mouse releases reach its viewport, so both need the
  // filter.
  Files_listbox->installEventFilter(this);
  Files_listbox->viewport()->installEventFilter(this);
  column->addWidget(Files_listbox, 3);

  auto* counts = new QGridLayout;
  vert_lab = Counter(counts, 0, "Vertices", "vert_lab");
  line_lab = Counter(counts, 1, "Lines", "line_lab");
  polyo_lab = Counter(counts, 2, "Polys(open)", "polyo_lab");
  polyc_lab = Counter(counts, 3, "Polys(closed)", "polyc_lab");
  column->addLayout(counts);

  auto* memory = new QGroupBox(QStringLiteral("Memory"), side);
  auto* memoryGrid = new QGridLayout(memory);
  T_entities = Counter(memoryGrid, 0, "Entities", "T_entities");
  T_Lists = Counter(memoryGrid, 1, "E_Lists", "T_Lists");
  T_Layers = Counter(memoryGrid, 2, "Layers", "T_Layers");
  T_Objs = Counter(memoryGrid, 3, "File_objs", "T_Objs");
  column->addWidget(memory);

  delete_ = Button(side, "delete", "Delete");
  Repaint_button = Button(side, "Repaint_button", "Repaint");
  column->addWidget(delete_);
  C_remove_layers = Check(side, "C_remove_layers", "Bin empty layers", true);
  Thick_lines = Check(side, "Thick_lines", "Thick lines", false);
  draw_vertices = Check(side, "draw_vertices", "Draw vertices", false);
  Fill_closed = Check(side, "Fill_closed", "Fill closed", false);
  Track_mouse = Check(side, "Track_mouse", "Track mouse", false);
  block_defs = Check(side, "block_defs", "Hide block defs", true);
  for (QCheckBox* c : {C_remove_layers, Thick_lines, draw_vertices, Fill_closed, Track_mouse, block_defs}) {
    column->addWidget(c);
  }
  column->addWidget(Repaint_button);

  Memo1 = new QPlainTextEdit(side);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  for (const char* line : {"Some ", "Groupcodes are ", "skipped by this ", "DXF reader code.", "The skipped ",
                           "codes are ", "displayed in the ", "listbox below so ", "that you know ",
                           "what has been ", "missed out."}) {
    Memo1->appendPlainText(QString::fromUtf8(line));
  }
  // Every line of the memo is centred, and the cursor goes back to the start so the text is shown
  // from the top.
  QTextCursor all(Memo1->document());
  all.select(QTextCursor::Document);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  all.mergeBlockFormat(centred);
  Memo1->moveCursor(QTextCursor::Start);
  column->addWidget(Memo1, 2);
  Messages = new QListWidget(side);
  Messages->setObjectName(QStringLiteral("Messages"));
  column->addWidget(Messages, 2);

  ZoomBox = new Zoom_panel(this);
  ZoomBox->setObjectName(QStringLiteral("ZoomBox"));
  ZoomBox->SetZoomFactor(1.25);
  ViewSplitter = new QSplitter(Qt::Vertical, this);
  ViewSplitter->addWidget(ZoomBox);
  // ZoomBox was added first, so it is splitter index 0, and BuildDocumentView adds the document
  // view as index 1; the stretch factors and sizes below rely on that order.
  BuildDocumentView();
  // The drawing keeps the larger part; the document view below it can be dragged larger.
  ViewSplitter->setStretchFactor(0, 3);
  ViewSplitter->setStretchFactor(1, 2);
  ViewSplitter->setSizes({600, 400});
  column->insertWidget(convertRow, ConvertButton);

  auto* main = new QHBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->addWidget(side);
  main->addWidget(ViewSplitter, 1);

  // Both dialogs offer the DXF filter; LoadFile and SaveButtonClick only act when the chosen
  // filter index is 1.
  OpenDialog1.filter = kDxfFilter;
  SaveDialog1.filter = kDxfFilter;

  // Each button handler is wrapped so that it runs inside forms::Guarded with the form as the
  // owner.
  auto guard = [this](auto handler) { return [this, handler] { forms::Guarded(this, handler); }; };
  connect(LoadButton, &QPushButton::clicked, this, guard([this] { LoadButtonClick(); }));
  connect(SaveButton, &QPushButton::clicked, this, guard([this] { SaveButtonClick(); }));
  connect(CopyClipButton, &QPushButton::clicked, this, guard([this] { CopyClipButtonClick(); }));
  connect(Repaint_button, &QPushButton::clicked, this, guard([this] { Repaint_buttonClick(); }));
  connect(delete_, &QPushButton::clicked, this, guard([this] { deleteClick(); }));
  connect(Track_mouse, &QCheckBox::clicked, this, guard([this] { Track_mouseClick(); }));
  // The zoom panel and the timer guard the handlers they call.
  ZoomBox->OnPaint = [this](QObject* sender) { ZoomboxPaint(sender); };
  ZoomBox->OnMouseMove = [this](forms::TShiftState s, int x, int y) { ZoomboxMouseMove(s, x, y); };
  ZoomBox->OnMouseDown = [this](forms::TMouseButton b, forms::TShiftState s, int x, int y) {
    ZoomboxMouseDown(b, s, x, y);
  };
  ZoomBox->OnMouseUp = [this](forms::TMouseButton b, forms::TShiftState s, int x, int y) {
    ZoomboxMouseUp(b, s, x, y);
  };
  Track_timer.OnTimer = [this] { forms::Guarded(this, [&] { Track_timerTimer(); }); };
}

void TCAD_Demo_Form::SetTrackingForm(TTrackingForm* form) {
  // A null form is allowed. Otherwise, closing the tracking form unchecks "Track mouse" and takes
  // the same path as a click, which hides the form and stops the timer.
  tracking_ = form;
  if (tracking_) {
    tracking_->OnFormClose = [this] {
      Track_mouse->setChecked(false);
      Track_mouseClick();
    };
  }
}

// ---- Life cycle -------------------------------------------------------------------------

void TCAD_Demo_Form::FormCreate() {
  // The folders end in "/" so that file names can be appended directly.
  programFolder_ = QCoreApplication::applicationDirPath().toStdString() + "/";
  dataFolder_ = programFolder_ + "data/";
  fileLoaded_ = false;
  selection_.lists.clear();
  // The extents start inverted, with max at -1e10 and min at 1e10, so that any real point replaces
  // them.
  formMax_ = {-1e10, -1e10, -1e10};
  formMin_ = {1e10, 1e10, 1e10};
  CreateDocumentView();
}

void TCAD_Demo_Form::showEvent(QShowEvent*) {
  forms::Guarded(this, [&] { FormShow(); });
}

// The open dialog starts in the data folder again every time the form is shown.
void TCAD_Demo_Form::FormShow() { OpenDialog1.initialDir = dataFolder_; }

bool TCAD_Demo_Form::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Files_listbox && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    forms::Guarded(this, [&] { Files_listboxKeyDown(key); });
  } else if (watched == Files_listbox && event->type() == QEvent::KeyRelease) {
    forms::Guarded(this, [&] { Files_listboxKeyUp(); });
  } else if (watched == Files_listbox->viewport() && event->type() == QEvent::MouseButtonRelease) {
    // The list box handles the click first; the selection is read once it has.
    QMetaObject::invokeMethod(this, [this] { forms::Guarded(this, [&] { Files_listboxMouseUp(); }); },
                              Qt::QueuedConnection);
  }
  // The handlers only observe: the base result is returned, so the list box still handles every
  // key and click itself.
  return QWidget::eventFilter(watched, event);
}

// ---- Load -------------------------------------------------------------------------------

void TCAD_Demo_Form::LoadButtonClick() {
  const auto chosen = forms::Dialogs().OpenFile(this, OpenDialog1);
  if (!chosen) return;
  // The filter index chosen in the dialog decides below whether the file is read as DXF.
  LoadFile(chosen->fileName, chosen->filterIndex);
}

void TCAD_Demo_Form::LoadFile(const std::string& fileName, int filterIndex) {
  std::error_code error;
  // These checks use the error_code overloads, so a path that cannot be examined counts as false
  // instead of throwing.
  if (std::filesystem::is_directory(fileName, error)) {
    forms::ShowMessage(fileName + " is a folder, not a file", this);
    return;
  }
  if (!std::filesystem::is_regular_file(fileName, error)) {
    forms::ShowMessage("File not found", this);
    return;
  }
  // The form is repainted before a possibly long load, so it is not left half drawn under the
  // hourglass.
  repaint();
  // Only filter index 1 reads the file. The steps after it always run: they select every item in
  // the rebuilt list box and fit the zoom window to the combined extents.
  if (filterIndex == 1) LoadDxfFile(fileName);
  fileLoaded_ = true;
  RebuildEntityList(true);
  ZoomBox->SetWindow(20, 20, {formMin_.x, formMin_.y, formMax_.x, formMax_.y});
  ZoomBox->Repaint();
}

void TCAD_Demo_Form::LoadDxfFile(const std::string& fileName) {
  forms::HourglassCursor hourglass;
  std::vector<std::string> skipped;
  // The skipped names of every load gather in the list, also those of a load that failed.
  struct ShowSkipped {
    std::vector<std::string>& names;
    QListWidget* list;
    // The destructor runs on every exit, whether the function returns or throws, so the names
    // collected up to a failure still reach Messages.
    ~ShowSkipped() {
      for (const auto& name : names) list->addItem(Q(name));
    }
  } show{skipped, Messages};
  // The first load becomes the drawing and sets the extents directly. Later loads only widen the
  // extents with MaxPoint/MinPoint and are merged into the existing drawing.
  if (!drawing_) {
    drawing_ = DXF_Object::CreateFromFile(fileName, &skipped, busy_, prompts_);
    formMax_ = drawing_->GetMaxExtents();
    formMin_ = drawing_->GetMinExtents();
    return;
  }
  auto other = DXF_Object::CreateFromFile(fileName, &skipped, busy_, prompts_);
  DXF_Utils::MaxPoint(formMax_, other->GetMaxExtents());
  DXF_Utils::MinPoint(formMin_, other->GetMinExtents());
  drawing_->Merge(*other);
}

// ---- Lists and selection ----------------------------------------------------------------

void TCAD_Demo_Form::RebuildEntityList(bool selectAll) {
  Files_listbox->clear();
  if (drawing_) {
    // This optionally drops empty layers. If no layer is left, the drawing is dropped, and the
    // selection and the tracked and dragged entities are cleared first because they point into it.
    if (C_remove_layers->isChecked()) drawing_->RemoveEmptyLayers();
    if (drawing_->LayerCount() > 0) {
      std::vector<ListItem> items;
      drawing_->FillListItems(items);
      for (const ListItem& entry : items) {
        auto* item = new QListWidgetItem(Q(entry.text), Files_listbox);
        // Layer and list entries store their pointers; any other entry, the drawing line, is given
        // kDrawingItem and no object.
        if (const auto* layer = std::get_if<DXF_Layer*>(&entry.object)) {
          item->setData(kKindRole, kLayerItem);
          item->setData(kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(*layer)));
        } else if (const auto* list = std::get_if<Entity_List*>(&entry.object)) {
          item->setData(kKindRole, kListItem);
          item->setData(kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(*list)));
        } else {
          item->setData(kKindRole, kDrawingItem);
        }
      }
    } else {
      selection_.lists.clear();
      trackedEntity_ = dragEntity_ = nullptr;
      drawing_.reset();
    }
  }
  // After a load everything is selected; after a delete nothing is, because the rebuilt items
  // start unselected.
  if (selectAll) Files_listbox->selectAll();
  UpdateSelection();
}

void TCAD_Demo_Form::UpdateSelection() {
  selection_.lists.clear();
  int vertices = 0, lines = 0, open = 0, closed = 0;
  // Items are scanned from last to first, so selection_.lists holds the lists in the reverse of
  // list-box order.
  for (int i = Files_listbox->count() - 1; i >= 0; --i) {
    QListWidgetItem* item = Files_listbox->item(i);
    if (!item->isSelected()) continue;
    Entity_List* list = ListOf(item);
    // Drawing and layer items are deselected, and so are lists named "Block_" while "Hide block
    // defs" is checked. Deselecting them means paint and save, which read the selection, both
    // leave them out.
    if (!list || (list->Name() == "Block_" && block_defs->isChecked())) {
      item->setSelected(false);
      continue;
    }
    selection_.lists.push_back(list);
    // The counts add up over the chosen lists: for example, two lists with 10 and 5 vertices show
    // 15. The T_ labels show the global object counters instead.
    vertices += list->VertexCount();
    lines += list->LineCount();
    open += list->OpenPolyCount();
    closed += list->ClosedPolyCount();
  }
  vert_lab->setNum(vertices);
  line_lab->setNum(lines);
  polyo_lab->setNum(open);
  polyc_lab->setNum(closed);
  T_entities->setNum(DXF_Counters::entities.load());
  T_Lists->setNum(DXF_Counters::lists.load());
  T_Layers->setNum(DXF_Counters::layers.load());
  T_Objs->setNum(DXF_Counters::objects.load());
  // Tracking restarts from the origin; Track_timerTimer relies on this to read out a new entity
  // even at the old point.
  trackedEntity_ = nullptr;
  trackedPoint_ = WCS_Origin;
}

void TCAD_Demo_Form::Files_listboxKeyDown(int key) {
  // The Delete key takes the same path as the Delete button.
  if (key == Qt::Key_Delete) deleteClick();
}

void TCAD_Demo_Form::Files_listboxKeyUp() { UpdateSelection(); }

void TCAD_Demo_Form::Files_listboxMouseUp() { UpdateSelection(); }

// ---- Save, paint and clipboard ----------------------------------------------------------

void TCAD_Demo_Form::SaveButtonClick() {
  // What is saved is selection_, meaning the lists selected in the list box, not the whole
  // drawing.
  const auto chosen = forms::ChooseSaveFile(this, SaveDialog1, DxfSaveName);
  if (!chosen) return;
  busy_.ShowThinkingOver(this, "Saving data");
  // This hides the thinking box on every exit, including a throw from SaveAsDxf.
  struct HideAfter {
    TThinking_box& box;
    ~HideAfter() { box.HideThinking(); }
  } hide{busy_};
  forms::HourglassCursor hourglass;
  // A filter other than DXF writes nothing. The code page is the drawing's own when one is loaded,
  // and the default otherwise.
  if (chosen->filterIndex != 1) return;
  SaveAsDxf(selection_, chosen->fileName, drawing_ ? drawing_->CodePage() : DxfCodePage());
}

void TCAD_Demo_Form::Repaint_buttonClick() { ZoomBox->Repaint(); }

// Passing the button as the sender makes ZoomboxPaint record into a metafile for the clipboard
// instead of painting the panel.
void TCAD_Demo_Form::CopyClipButtonClick() { ZoomboxPaint(CopyClipButton); }

void TCAD_Demo_Form::PaintOn(canvas::Canvas& canvas) {
  canvas.SetFontName("FF_ROMAN");
  canvas::Pen pen = canvas.GetPen();
  // A pen width of 3 is used with "Thick lines" and 1 otherwise. The brush is solid only when
  // closed shapes are to be filled.
  pen.width = Thick_lines->isChecked() ? 3 : 1;
  pen.color = canvas::clBlack;
  canvas.SetPen(pen);
  canvas::Brush brush;
  brush.style = Fill_closed->isChecked() ? canvas::BrushStyle::Solid : canvas::BrushStyle::Clear;
  brush.color = canvas::clBlack;
  canvas.SetBrush(brush);
  std::vector<const Entity_List*> lists;
  // Lists are taken from the selected items in top-to-bottom order. Since UpdateSelection
  // deselects whatever it leaves out, these are the same lists as selection_, but in the opposite
  // order.
  for (int i = 0; i < Files_listbox->count(); ++i) {
    const QListWidgetItem* item = Files_listbox->item(i);
    if (!item->isSelected()) continue;
    if (const Entity_List* list = ListOf(item)) lists.push_back(list);
  }
  for (size_t i = 0; i < lists.size(); ++i) {
    // Each list is drawn with the list after it passed in; the last list gets nullptr.
    const Entity_List* next = i + 1 < lists.size() ? lists[i + 1] : nullptr;
    lists[i]->DrawAll(canvas, nullptr, &Zoom_panel::WorldToScreen, ZoomBox, next);
    if (draw_vertices->isChecked()) lists[i]->DrawAllVertices(canvas, nullptr, &Zoom_panel::WorldToScreen, ZoomBox);
  }
}

void TCAD_Demo_Form::ZoomboxPaint(QObject* sender) {
  // Any sender other than the copy button paints straight onto the panel's canvas.
  if (sender != CopyClipButton) {
    PaintOn(ZoomBox->PaintBox().Canvas());
    return;
  }
  const canvas::TSize size{ZoomBox->PaintBox().Width(), ZoomBox->PaintBox().Height()};
  // The recording is made at the panel's current size, so the copied picture matches what is on
  // screen.
  canvas::RecordingCanvas metafile(size);
  PaintOn(metafile);
  forms::CopyPictureToClipboard(metafile.Commands(), size);
}

// ---- Tracking ---------------------------------------------------------------------------

void TCAD_Demo_Form::Track_mouseClick() {
  const bool on = Track_mouse->isChecked();
  // The checkbox both shows or hides the tracking form and starts or stops the timer.
  if (tracking_) tracking_->setVisible(on);
  Track_timer.SetEnabled(on);
}

void TCAD_Demo_Form::Track_timerTimer() {
  // One step per mouse move: the timer is off before anything can fail, so that an error
  // box (whose loop keeps the timers running) is not shown again every 100 ms.
  Track_timer.SetEnabled(false);
  // Nothing is tracked while the checkbox is clear, no file has been loaded, or there is no
  // tracking form.
  if (!Track_mouse->isChecked() || !fileLoaded_ || !tracking_) return;
  DXF_Entity* previous = trackedEntity_;
  const Point3D previousPoint = trackedPoint_;
  Point3D test = ZoomBox->ScreenToWorld(lastMouse_.x, lastMouse_.y);
  test.z = 0.0;
  Point3D point = trackedPoint_;
  // In "nearest" mode the nearest point of the selection is searched. Otherwise the current entity
  // is kept while the mouse is still inside it, and only when it leaves is an entity containing
  // the point searched.
  if (tracking_->R_nearest->isChecked()) {
    selection_.FindNearestPoint(test, trackedEntity_, point);
  } else if (trackedEntity_ && trackedEntity_->IsInside(test)) {
    point = trackedEntity_->ClosestPoint(test);
  } else {
    selection_.FindContainingEntity(test, trackedEntity_, point);
  }
  trackedPoint_ = point;
  // When the search finds nothing, only the point is kept, and nothing is drawn or shown.
  if (!trackedEntity_) return;
  if (trackedEntity_ != previous) {
    canvas::Canvas& canvas = ZoomBox->PaintBox().Canvas();
    // The previous entity is redrawn in its own colour, which removes its highlight from the
    // canvas.
    if (previous) previous->Draw(canvas, nullptr, &Zoom_panel::WorldToScreen, ZoomBox);
    const canvas::TColor colour = trackedEntity_->Color();
    const int32_t index = trackedEntity_->ColorIndex();
    // The highlight flips the low 24 bits of the colour, so 0x0000FF becomes 0xFFFF00, for
    // example.
    trackedEntity_->SetColor(colour ^ 0xFFFFFF);
    struct GiveBack {
      DXF_Entity* entity;
      canvas::TColor colour;
      int32_t index;
      // The colour and index are restored even if Draw throws. The model keeps its colour, so the
      // highlight exists only on the canvas.
      ~GiveBack() { entity->RestoreColour(colour, index); }
    } giveBack{trackedEntity_, colour, index};
    trackedEntity_->Draw(canvas, nullptr, &Zoom_panel::WorldToScreen, ZoomBox);
    ZoomBox->PaintBox().update();
  }
  // A new entity is read out even at the point shown before: a load or a click in the list
  // box puts the tracked point at the origin, where the next entity's point may well be.
  if (trackedEntity_ != previous || !DXF_Utils::SamePoint(trackedPoint_, previousPoint)) {
    tracking_->Tr_X->setText(Q(GeneralText(trackedPoint_.x, 7)));
    tracking_->Tr_Y->setText(Q(GeneralText(trackedPoint_.y, 7)));
    tracking_->Tr_Z->setText(Q(GeneralText(trackedPoint_.z, 7)));
    tracking_->Tr_P->setNum(trackedEntity_->VertexCount());
    if (tracking_->T_extended->isChecked()) {
      // Details separates lines with "\r\n", which the text box would show as doubled breaks, so
      // they become "\n".
      tracking_->T_info_box->setPlainText(Q(trackedEntity_->Details()).replace(QStringLiteral("\r\n"), "\n"));
    }
  }
}

void TCAD_Demo_Form::ZoomboxMouseMove(forms::TShiftState, int x, int y) {
  // Every move stores the position and re-arms the timer. Because the timer switches itself off, a
  // burst of moves ends in a single tracking step.
  lastMouse_ = {x, y};
  if (Track_mouse->isChecked()) Track_timer.SetEnabled(true);
}

void TCAD_Demo_Form::ZoomboxMouseDown(forms::TMouseButton, forms::TShiftState shift, int, int) {
  // A Shift-press takes the tracked entity and point as the start of a drag. Any other press
  // clears the drag, so a release that follows it moves nothing.
  if (shift & forms::ssShift) {
    dragEntity_ = trackedEntity_;
    dragPoint_ = trackedPoint_;
  } else {
    dragEntity_ = nullptr;
    dragPoint_ = WCS_Origin;
  }
}

void TCAD_Demo_Form::ZoomboxMouseUp(forms::TMouseButton, forms::TShiftState, int x, int y) {
  if (!dragEntity_) return;
  DXF_Entity* entity = dragEntity_;
  const Point3D from = dragPoint_;
  // The drag is cleared before the move, so a failed move leaves no drag pending.
  dragEntity_ = nullptr;
  dragPoint_ = WCS_Origin;
  const Point3D world = ZoomBox->ScreenToWorld(x, y);
  // The new point keeps the z of the original and is rounded through RoundPoint with 1000.
  const Point3D to = DXF_Utils::RoundPoint({world.x, world.y, from.z}, 1000);
  if (entity->MovePoint(from, to)) {
    // The selection is told about the move before the repaint shows it.
    selection_.NoteEntityMoved(entity);
    ZoomBox->Repaint();
  } else {
    forms::ShowMessage("An error occurred moving point", this);
  }
}

// ---- Delete -----------------------------------------------------------------------------

bool TCAD_Demo_Form::BlocksStillUsed(const Entity_List& blocks, const std::vector<Entity_List*>& goingAway) const {
  // Every list of every layer is scanned except the ones being deleted, and the search stops at
  // the first insert, nested or not, that uses these blocks.
  if (!drawing_) return false;
  for (int i = 0; i < drawing_->LayerCount(); ++i) {
    const DXF_Layer* layer = drawing_->Layer(static_cast<size_t>(i));
    for (int j = 0; j < layer->ListCount(); ++j) {
      const Entity_List* list = layer->List(static_cast<size_t>(j));
      if (std::find(goingAway.begin(), goingAway.end(), list) != goingAway.end()) continue;
      for (const auto& entity : list->Entities()) {
        if (UsesBlockList(*entity, blocks)) return true;
      }
    }
  }
  return false;
}

void TCAD_Demo_Form::deleteClick() {
  std::vector<Entity_List*> goingAway = selection_.lists;
  // Inserts keep pointers to the block definitions they draw: a list of blocks that inserts
  // outside the deleted lists still use stays.
  bool refused = false;
  // Suppose block lists A and B are both selected, an insert in A uses B, and an unselected list
  // uses A. A is kept and the scan restarts; A now counts as staying, so B is kept as well.
  for (auto it = goingAway.begin(); it != goingAway.end();) {
    if ((*it)->Name() == "Block_" && BlocksStillUsed(**it, goingAway)) {
      it = goingAway.erase(it);
      refused = true;
      // Another list kept may use the blocks this one's inserts use: look again from the top.
      it = goingAway.begin();
      continue;
    }
    ++it;
  }
  // Pointers into the lists about to go are cleared before any list is deleted.
  trackedEntity_ = dragEntity_ = nullptr;
  selection_.lists.clear();
  for (Entity_List* list : goingAway) {
    // Lists without an owning layer are skipped.
    if (DXF_Layer* owner = list->Owner()) owner->DeleteList(list->Name(), true);
  }
  // The list box is rebuilt without selecting anything, so the deleted lists' items are gone
  // before the repaint.
  RebuildEntityList(false);
  ZoomBox->Repaint();
  // The message comes only after the repaint, so the remaining drawing is already on screen behind
  // it.
  if (refused) forms::ShowMessage(kBlocksInUse, this);
}

}  // namespace pv::viewer

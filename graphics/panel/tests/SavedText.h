#pragma once
// A panel's document as the text a save writes, for tests and fuzzers that compare documents.

#include <memory>
#include <string>

#include "base/ByteStream.h"
#include "base/VexaFiler.h"
#include "panel/VexaPanel.h"
#include "panelwindow/NullPanelWindow.h"

namespace pv::graphics::test {

inline std::string SavedText(TVexaPanel& panel) {
  TMemoryStream stream;
  std::unique_ptr<TVexaFiler> filer = panel.CreateFiler(stream, TVexaFilerProcess::ppSave);
  panel.SaveDocumentToFiler(*filer);
  filer->Flush();
  return stream.Text();
}

// The text a save writes after `text` is loaded into a fresh panel: equal to `text` when the
// document reads back as it was saved.
inline std::string Reloaded(const std::string& text) {
  panelwindow::TNullPanelWindow window{400, 300};
  TVexaPanel again(window, true);
  TMemoryStream stream(text);
  std::unique_ptr<TVexaFiler> filer = again.CreateFiler(stream, TVexaFilerProcess::ppLoad);
  again.LoadDocumentFromFiler(*filer, TLoadMode::Document);
  return SavedText(again);
}

}  // namespace pv::graphics::test

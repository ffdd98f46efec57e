// "Video Compression": the codec of a film, asked once its file is open: Motion-JPEG with a
// quality (the default; small films any player plays) or uncompressed frames (exact pixels,
// large films).
#pragma once

#include "app/dialogs/dialog_support.h"
#include "publish/avi/avi_writer.h"

class QRadioButton;
class QSpinBox;

namespace vx {

class TAviCodecBox : public TVxDialog {
 public:
  explicit TAviCodecBox(const TAviCompression& initial, QWidget* parent = nullptr);
  TAviCompression Choice() const;

 private:
  QRadioButton* jpeg_;
  QRadioButton* raw_;
  QSpinBox* quality_;
};

// Runs the dialog (through ExecDialog); true with the choice in `c` on Ok, false on Cancel.
bool ChooseFilmCompression(QWidget* parent, TAviCompression& c);

}  // namespace vx

// The choices of one 3D-PDF export, as the 3D-PDF command collects them before the document is
// written (TWriteOptions::Pdf3D, publish/writers.h).
#pragma once

#include "publish/pdf3d/pdf_camera.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vx {

// A password: its characters are overwritten whenever a copy of it goes.
class TSecretText {
 public:
  TSecretText() = default;
  explicit TSecretText(std::string text) : text_(std::move(text)) {}
  TSecretText(const TSecretText&) = default;
  TSecretText(TSecretText&& other) noexcept : text_(std::move(other.text_)) { other.Wipe(); }
  TSecretText& operator=(const TSecretText& other) {
    if (this != &other) {
      Wipe();
      text_ = other.text_;
    }
    return *this;
  }
  TSecretText& operator=(TSecretText&& other) noexcept {
    if (this != &other) {
      Wipe();
      text_ = std::move(other.text_);
      other.Wipe();
    }
    return *this;
  }
  ~TSecretText() { Wipe(); }

  const std::string& Text() const { return text_; }
  bool Empty() const { return text_.empty(); }
  void Wipe() {
    if (!text_.empty()) explicit_bzero(text_.data(), text_.size());
    text_.clear();
  }

 private:
  std::string text_;
};

// A picture of 8-bit red, green and blue bytes, rows from the top.
struct TRgbImage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;  // Width x Height x 3 bytes
};

struct TPdf3DOptions {
  // Empty: the document is not encrypted. Otherwise the password that opens it.
  TSecretText Password;
  // The owner password is the password followed by this suffix; empty: a random owner password
  // of the document's own (never stored or shown).
  std::string OwnerPasswordSuffix;
  uint32_t BackgroundColor = 0xC0C0C0;  // the default view's background, $00BBGGRR
  int Language = 0;                     // 0 English, any other value German
  int Orthographic = 0;                 // 0 perspective, 1 orthographic views
  int ControlFlags = 1;                 // bit 0: the bar of control buttons below the 3D area
  bool ShowNavigationPanel = true;      // the 3D annotation opens with its model tree shown
  // The views' camera data; Size 0: made from the box of every shell of the scene written.
  TPdfCamera Camera;
  std::string Author;        // the document information's author (may be empty)
  int64_t CreationTime = 0;  // seconds since 1970 (UTC), stamped with the local time's offset
  // The pictures of the control bar's text buttons, in the order of PdfTextButtons()
  // (pdf_document.h); a button without its picture is placed without one.
  std::vector<TRgbImage> ButtonImages;
};

}  // namespace vx

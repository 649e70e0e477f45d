// Size constraints of a control: the least and the greatest width and height it takes.
// TConstrained<T> is the control class T whose SetBounds keeps its size within them, so
// whoever sizes it (the program, the parent's alignment, a splitter) is held to them.
// A value of 0 leaves that side of the size free.
#pragma once

#include <algorithm>

namespace nx_widgets {

struct TSizeConstraints {
  int MinWidth = 0;
  int MinHeight = 0;
  int MaxWidth = 0;
  int MaxHeight = 0;

  // AWidth and AHeight kept within the constraints (a maximum below the minimum yields to
  // the minimum).
  void Apply(int& AWidth, int& AHeight) const {
    if (MaxWidth > 0) AWidth = std::min(AWidth, MaxWidth);
    if (MaxHeight > 0) AHeight = std::min(AHeight, MaxHeight);
    AWidth = std::max(AWidth, MinWidth);
    AHeight = std::max(AHeight, MinHeight);
  }
  friend bool operator==(const TSizeConstraints&, const TSizeConstraints&) = default;
};

template <class TControlClass>
class TConstrained : public TControlClass {
 public:
  using TControlClass::TControlClass;

  const TSizeConstraints& Constraints() const { return fConstraints; }
  // Stores the constraints and sizes the control into them at once.
  void SetConstraints(const TSizeConstraints& AValue) {
    fConstraints = AValue;
    TConstrained::SetBounds(this->Left(), this->Top(), this->Width(), this->Height());
  }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override {
    fConstraints.Apply(AWidth, AHeight);
    TControlClass::SetBounds(ALeft, ATop, AWidth, AHeight);
  }

 private:
  TSizeConstraints fConstraints;
};

}  // namespace nx_widgets

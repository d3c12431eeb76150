#include "Zoom_view.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "winmath/WinMath.h"

namespace pv::viewer {

namespace {

using winmath::RoundHalfEven;
using winmath::RoundHalfEvenValue;

// Drawings may reach to the ends of the double range (entities at +-1.7e308, extents of
// +-1e308), where a width, a sum or a window around a centre overflows to infinity and then
// gives a scale of 0 and a window of NaN. So spans and middles are taken from halves (the same
// double as the plain formula wherever that does not overflow: halving is exact) and whatever
// still leaves the range is held at its end: the view stays finite and draws something.
double Finite(double v) { return std::clamp(v, -DBL_MAX, DBL_MAX); }
double HalfSpan(double low, double high) { return high / 2 - low / 2; }
double Middle(double low, double high) { return low / 2 + high / 2; }

// Low and high ends of a window of half size half about a centre, the centre moved where
// needed so that the window stays within the double range; a window wider than that range is
// the whole range.
void PlaceAxis(double& centre, double half, double& low, double& high) {
  if (!(half <= DBL_MAX)) {
    centre = 0.0;
    low = -DBL_MAX;
    high = DBL_MAX;
    return;
  }
  centre = std::clamp(centre, -DBL_MAX + half, DBL_MAX - half);
  low = Finite(centre - half);
  high = Finite(centre + half);
}

// Left, right, bottom and top of a window of the given pixel size about a centre.
void PlaceWindow(Zoom_view& v, double widthPixels, double heightPixels) {
  PlaceAxis(v.centreX, widthPixels / 2 / v.scaleX, v.left, v.right);
  PlaceAxis(v.centreY, heightPixels / 2 / v.scaleY, v.bottom, v.top);
}

// A move of a window from low to high, held where an end would leave the double range.
double HeldMove(double move, double low, double high) {
  return std::clamp(move, -DBL_MAX - low, DBL_MAX - high);
}

// Scales fitting the rectangle into m pixels, the smaller on both axes; a rectangle too small
// for any finite scale (a width of 1e-320) gets the largest.
void FitScales(Zoom_view& v, double m, const WorldRect& r) {
  const double sx = r.x2 - r.x1 != 0.0 ? (m / 2) / HalfSpan(r.x1, r.x2) : 1.0;
  const double sy = r.y2 - r.y1 != 0.0 ? (m / 2) / HalfSpan(r.y1, r.y2) : 1.0;
  v.scaleX = v.scaleY = std::min({sx, sy, DBL_MAX});
}

// "2.500" -> "2.5", "3.000" -> "3"; digits without a point are left alone.
void DropTrailingZeros(std::string& digits) {
  if (digits.find('.') == std::string::npos) return;
  while (digits.back() == '0') digits.pop_back();
  if (digits.back() == '.') digits.pop_back();
}

}  // namespace

void ZoomViews::SetWindow(int marginX, int marginY, const WorldRect& rect, int width, int height) {
  int m = std::min(width - 2 * marginX, height - 2 * marginY);
  if (m <= 0) m = 1;
  Zoom_view v;
  FitScales(v, m, rect);
  v.centreX = Middle(rect.x1, rect.x2);
  v.centreY = Middle(rect.y1, rect.y2);
  PlaceWindow(v, width, height);
  reset_ = v;
  current_ = v;
  windowSet_ = true;
}

void ZoomViews::ZoomBy(double f) {
  if (!windowSet_) return;
  Zoom_view v = current_;
  v.centreX = Middle(v.left, v.right);
  v.centreY = Middle(v.bottom, v.top);
  const double widthPixels = HalfSpan(v.left, v.right) * v.scaleX * 2;
  const double heightPixels = HalfSpan(v.bottom, v.top) * v.scaleY * 2;
  v.scaleX /= f;
  v.scaleY /= f;
  // A scale of 0 or infinity shows nothing, and a window wider than the double range shows no
  // more than the whole range already does: the zoom stops before either.
  if (!(v.scaleX > 0.0) || !std::isfinite(v.scaleX)) return;
  const bool outOfRange = !std::isfinite(std::fabs(v.centreX) + widthPixels / 2 / v.scaleX) ||
                          !std::isfinite(std::fabs(v.centreY) + heightPixels / 2 / v.scaleY);
  if (f > 1.0 && outOfRange) return;
  last_ = current_;
  PlaceWindow(v, widthPixels, heightPixels);
  current_ = v;
}

void ZoomViews::ZoomToRect(const WorldRect& rect, int width, int height) {
  last_ = current_;
  Zoom_view& v = current_;
  FitScales(v, width < height ? width : height, rect);
  v.centreX = Middle(rect.x1, rect.x2);
  v.centreY = Middle(rect.y1, rect.y2);
  PlaceWindow(v, width, height);
}

void ZoomViews::Recentre(int x, int y) {
  if (!windowSet_) return;
  last_ = current_;
  const Point3D centre = ScreenToWorld(x, y);
  Zoom_view& v = current_;
  v.centreX = centre.x;
  v.centreY = centre.y;
  PlaceAxis(v.centreX, HalfSpan(v.left, v.right), v.left, v.right);
  PlaceAxis(v.centreY, HalfSpan(v.bottom, v.top), v.bottom, v.top);
}

void ZoomViews::ResetView() {
  if (!windowSet_) return;
  // The view shown before the reset is the one the last-view button brings back.
  const Zoom_view shown = current_;
  current_ = reset_;
  ZoomBy(1.0);
  last_ = shown;
}

Point3D ZoomViews::ScreenToWorld(int x, int y) const {
  const Zoom_view& v = current_;
  return {Finite((x / 2.0 / v.scaleX + v.left / 2) * 2), Finite((v.top / 2 - y / 2.0 / v.scaleY) * 2), 0.0};
}

ZoomScrollBars ZoomViews::ScrollBars() const {
  const Zoom_view& v = current_;
  const Zoom_view& r = reset_;
  ZoomScrollBars bars;
  // Halves throughout, so that windows as wide as the double range give the same ratios.
  const double width = HalfSpan(r.left, r.right);
  const double height = HalfSpan(r.bottom, r.top);
  // The page as a thousandth of the reset window's width, multiplied first as it always was.
  auto thousandths = [](double part, double whole) {
    const double scaled = part * 1000;
    return std::isfinite(scaled) ? scaled / whole : part / whole * 1000;
  };
  if (width != 0.0) {
    bars.hPage = RoundHalfEven(thousandths(HalfSpan(v.left, v.right), width));
    bars.hPosition = RoundHalfEven(HalfSpan(r.left, v.centreX) / width * 1000);
  }
  if (height != 0.0) {
    bars.vPage = RoundHalfEven(thousandths(HalfSpan(v.bottom, v.top), height));
    bars.vPosition = 1000 - RoundHalfEven(HalfSpan(r.bottom, v.centreY) / height * 1000);
  }
  return bars;
}

void ZoomViews::ScrollHorizontal(int from, int to, int pageStep) {
  const int d = to - from;
  if (d == 0) return;
  double move = d;  // a line step or a drag moves by world units
  if (std::abs(d) == pageStep) {
    const double e = Finite(d * HalfSpan(reset_.left, reset_.right) / 500);
    move = Finite(RoundHalfEvenValue(e - e / 12));
  }
  move = HeldMove(move, current_.left, current_.right);
  current_.centreX = Finite(current_.centreX + move);
  current_.left += move;
  current_.right += move;
}

void ZoomViews::ScrollVertical(int from, int to, int pageStep) {
  const int d = to - from;
  if (d == 0) return;
  double move = -d;
  if (std::abs(d) == pageStep) {
    const double e = Finite(d * HalfSpan(reset_.bottom, reset_.top) / -500);
    move = Finite(RoundHalfEvenValue(e - e / 12));
  }
  move = HeldMove(move, current_.bottom, current_.top);
  current_.centreY = Finite(current_.centreY + move);
  current_.bottom += move;
  current_.top += move;
}

std::string ZoomViews::RatioText() const {
  const double g = current_.scaleX / reset_.scaleX;
  if (g < 0.999) return "1 : " + GeneralText(reset_.scaleX / current_.scaleX, 3);
  return GeneralText(g, 3) + " : 1";
}

std::string GeneralText(double x, int precision) {
  if (x == 0.0) return "0";
  if (!std::isfinite(x)) return std::isnan(x) ? "NAN" : (x > 0 ? "INF" : "-INF");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", precision - 1, x);
  std::string text = buf;
  const size_t e = text.find('e');
  const int exponent = std::atoi(text.c_str() + e + 1);
  if (exponent >= precision || exponent < -5) {
    std::string mantissa = text.substr(0, e);
    DropTrailingZeros(mantissa);
    return mantissa + "E" + std::to_string(exponent);
  }
  std::snprintf(buf, sizeof buf, "%.*f", std::max(0, precision - 1 - exponent), x);
  text = buf;
  DropTrailingZeros(text);
  return text;
}

std::string FixedText(double x, int precision, int decimals) {
  if (!std::isfinite(x)) return std::isnan(x) ? "NAN" : (x > 0 ? "INF" : "-INF");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", precision - 1, x);
  const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  if (x != 0.0 && exponent + 1 > precision) return GeneralText(x, precision);
  // Rounded to the significant digits first, then laid out with the decimals.
  const double rounded = std::strtod(buf, nullptr);
  std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded == 0.0 ? 0.0 : rounded);
  return buf;
}

std::string CoordinateText(const Point3D& world) {
  return "X= " + FixedText(world.x, 8, 3) + "   Y= " + FixedText(world.y, 8, 3);
}

}  // namespace pv::viewer

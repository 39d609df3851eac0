#pragma once
// The colour dialog of both property editors: it opens on the current colour (a system colour shows as the
// Windows desktop draws it), keeps the operator's custom colours from one use and one session to the next, and
// tells a colour that was kept from one that was chosen.
#include <QColor>
#include <QPixmap>
#include <cstdint>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace vorn {

// Runs the colour dialog on `current` with `run` (tests answer the dialog; null runs it modally). The new
// TColor, or nothing when the operator cancelled or confirmed the colour shown at the start.
std::optional<std::int32_t> chooseColor(std::int32_t current, QWidget *parent,
                                        const std::function<bool(QDialog &)> &run = {});

// A small square of the colour a TColor stands for, for value lists and rows.
QPixmap colorSwatch(std::int32_t color, int size = 16);

} // namespace vorn

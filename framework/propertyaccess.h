#pragma once
// Checked access to published properties by name, dotted paths included ("Font.Height", "Colors.Start"),
// and the one conversion between property values and their texts. Every editing path (undo commands, the
// inspector, the XML reader) goes through here, so a value is validated the same way wherever it comes from.
#include "framework/persistent.h"

namespace vorn {

class Component;

// One property of one object, as a path resolves it.
struct PropertyRef {
    Persistent *object = nullptr;
    const PropInfo *prop = nullptr;
};

// Resolves `path` from `root`: each part but the last must name an owned object (font, margins ...).
// Throws Error naming the first part that resolves to nothing.
PropertyRef resolveProperty(const Persistent &root, const QString &path);

// Reads the value at `path`. Throws Error for an unknown path.
Value readProperty(const Persistent &root, const QString &path);

// Checks `value` against the property's type (kind, integer bounds, enumeration and set elements,
// referenced class) and writes it. Throws Error with a message and leaves the object unchanged when the
// path is unknown, the property is read-only or the value does not fit.
void writeProperty(Persistent &root, const QString &path, const Value &value);

// Throws Error when `value` does not fit `prop`'s type; writes nothing.
void checkValue(const PropInfo &prop, const Value &value);

// How integer values with identifiers (colours, cursors, charsets) are shown.
enum class IdentStyle { Names, Numbers };

// The text of a value: decimal integers (or their identifier), enumeration element names, sets as
// "[a,b]", floats in their shortest form, characters as themselves, component references by name.
QString valueToText(const TypeInfo &type, const Value &value, IdentStyle idents = IdentStyle::Names);

// The value of a text, for the same forms and also hexadecimal integers ("$FF", "0xFF") and identifiers
// compared without letter case. `root` resolves component references by name (the root itself too).
// Throws Error with a message for a text that names no value of the type.
Value valueFromText(const TypeInfo &type, const QString &text, const Component *root = nullptr);

} // namespace vorn

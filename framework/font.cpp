/*
 * Describes to the streaming system the properties of Font and Margins, giving each a stream name,
 * a type and a way to read and write it. Font's five go through its getters and setters, so a
 * value read from a stream is reported as a change like any other. Margins has no setters, so its
 * four are bound straight to its fields, each defaulting to 3.
 */
#include "framework/font.h"

#include "framework/classbuilder.h"
#include "framework/colors.h"

namespace vorn {

const ClassInfo &Font::staticClassInfo()
{
    static const ClassInfo ci =
        ClassBuilder<Font>("TFont", &Persistent::staticClassInfo())
            .prop("Charset", types::TFontCharset(), &Font::charset, &Font::setCharset, DefaultCharset)
            .prop("Color", types::TColor(), &Font::color, &Font::setColor, clr::WindowText)
            .prop("Height", types::Integer(), &Font::height, &Font::setHeight)
            .prop("Name", types::TFontName(), &Font::name, &Font::setName)
            .prop("Style", types::TFontStyles(), &Font::style, &Font::setStyle, 0)
            .build();
    return ci;
}

const ClassInfo &Margins::staticClassInfo()
{
    static const ClassInfo ci = ClassBuilder<Margins>("TMargins", &Persistent::staticClassInfo())
                                    .field("Left", types::Integer(), &Margins::m_left, 3)
                                    .field("Top", types::Integer(), &Margins::m_top, 3)
                                    .field("Right", types::Integer(), &Margins::m_right, 3)
                                    .field("Bottom", types::Integer(), &Margins::m_bottom, 3)
                                    .build();
    return ci;
}

} // namespace vorn

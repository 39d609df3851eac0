/*
 * Font keeps five values, and every setter goes through one helper that stores a value and reports
 * the property by name only when the value differs. Margins keeps four insets and has no setters;
 * its values arrive through the field bindings of its class description.
 */
#pragma once
// Font and margins: small objects owned by a control and streamed with a dotted prefix ("Font.Height").
#include "framework/persistent.h"

namespace vorn {

class Font : public Persistent {
    VORN_CLASS
public:
    enum Style { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
    Font() = default;
    // The same constant is both the member's initial value and the streamed default in the class
    // description, so the two agree.
    static constexpr int DefaultCharset = 1;

    int charset() const { return m_charset; }
    std::int32_t color() const { return m_color; }
    int height() const { return m_height; } // negative: character height in pixels
    QString name() const { return m_name; }
    int style() const { return m_style; } // set of Style bits
    // Either sign gives pixels: a height of -12 gives 12, and a height of 16 gives 16.
    int pixelSize() const { return m_height < 0 ? -m_height : m_height; }

    void setCharset(int v) { set(m_charset, v, "Charset"); }
    void setColor(std::int32_t v) { set(m_color, v, "Color"); }
    void setHeight(int v) { set(m_height, v, "Height"); }
    void setName(const QString &v) { set(m_name, v, "Name"); }
    void setStyle(int v) { set(m_style, v, "Style"); }

    bool operator==(const Font &o) const
    {
        return m_charset == o.m_charset && m_color == o.m_color && m_height == o.m_height && m_name == o.m_name &&
               m_style == o.m_style;
    }

private:
    // Assigning a value the field already holds reports nothing, so setHeight(-12) on a new font
    // notifies no one.
    template <class T> void set(T &field, const T &v, const char *prop)
    {
        if (field == v)
            return;
        field = v;
        changed(QString::fromLatin1(prop));
    }
    int m_charset = DefaultCharset;
    std::int32_t m_color = std::int32_t(0xFF000008); // clWindowText
    int m_height = -12;
    QString m_name = QStringLiteral("宋体");
    int m_style = 0;
};

class Margins : public Persistent {
    VORN_CLASS
public:
    Margins() = default;
    int left() const { return m_left; }
    int top() const { return m_top; }
    int right() const { return m_right; }
    int bottom() const { return m_bottom; }

private:
    int m_left = 3, m_top = 3, m_right = 3, m_bottom = 3;
};

} // namespace vorn

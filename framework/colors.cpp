/*
 * Builds the identifier tables that give colour and cursor integers their stream names, each made
 * once and then shared. Two functions in the types namespace forward to the vorn ones, so both
 * spellings return the same table instance.
 */
#include "framework/colors.h"

namespace vorn {

namespace types {
// Forwards to vorn::colorIdents, so callers in types get the same static table and no second copy.
const IdentMap &colorIdents()
{
    return vorn::colorIdents();
}
const IdentMap &cursorIdents()
{
    return vorn::cursorIdents();
}
} // namespace types

namespace {
// Index order of the system colours; the names double as their stream identifiers.
const char *const kSystemNames[] = {"clScrollBar",
                                    "clBackground",
                                    "clActiveCaption",
                                    "clInactiveCaption",
                                    "clMenu",
                                    "clWindow",
                                    "clWindowFrame",
                                    "clMenuText",
                                    "clWindowText",
                                    "clCaptionText",
                                    "clActiveBorder",
                                    "clInactiveBorder",
                                    "clAppWorkSpace",
                                    "clHighlight",
                                    "clHighlightText",
                                    "clBtnFace",
                                    "clBtnShadow",
                                    "clGrayText",
                                    "clBtnText",
                                    "clInactiveCaptionText",
                                    "clBtnHighlight",
                                    "cl3DDkShadow",
                                    "cl3DLight",
                                    "clInfoText",
                                    "clInfoBk",
                                    nullptr,
                                    "clHotLight",
                                    "clGradientActiveCaption",
                                    "clGradientInactiveCaption",
                                    "clMenuHighlight",
                                    "clMenuBar"};

} // namespace

const IdentMap &colorIdents()
{
    // The lambda runs on the first call only. A static local is initialised once even when callers
    // race, and every later call returns the same object.
    static const IdentMap map = [] {
        IdentMap m;
        // The sixteen basic colours come first, then four extra RGB values and the two special
        // values None and Default. The system colours are appended after them by the loop below.
        m.entries = {
            {clr::Black, "clBlack"},    {clr::Maroon, "clMaroon"},   {clr::Green, "clGreen"}, {clr::Olive, "clOlive"},
            {clr::Navy, "clNavy"},      {clr::Purple, "clPurple"},   {clr::Teal, "clTeal"},   {clr::Gray, "clGray"},
            {clr::Silver, "clSilver"},  {clr::Red, "clRed"},         {clr::Lime, "clLime"},   {clr::Yellow, "clYellow"},
            {clr::Blue, "clBlue"},      {clr::Fuchsia, "clFuchsia"}, {clr::Aqua, "clAqua"},   {clr::White, "clWhite"},
            {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"},     {0xF0FBFF, "clCream"},   {0xA4A0A0, "clMedGray"},
            {clr::None, "clNone"},      {clr::Default, "clDefault"}};
        // A system colour's value is sysColor of its position in kSystemNames, so the array order
        // fixes the values. For example, "clBtnFace" at position 15 becomes 0xFF000000 | 15, which
        // equals clr::BtnFace in the header. A null slot adds no name but keeps the positions of
        // the entries after it.
        for (int i = 0; i < int(std::size(kSystemNames)); ++i)
            if (kSystemNames[i])
                m.entries.push_back({clr::sysColor(i), kSystemNames[i]});
        // The finished table is returned by value into the static above.
        return m;
    }();
    return map;
}

const IdentMap &cursorIdents()
{
    // The stock cursors are zero and small negative numbers, listed as literal value and name
    // pairs with nothing computed.
    static const IdentMap map{{{0, "crDefault"},     {-1, "crNone"},       {-2, "crArrow"},    {-3, "crCross"},
                               {-4, "crIBeam"},      {-22, "crSize"},      {-6, "crSizeNESW"}, {-7, "crSizeNS"},
                               {-8, "crSizeNWSE"},   {-9, "crSizeWE"},     {-10, "crUpArrow"}, {-11, "crHourGlass"},
                               {-12, "crDrag"},      {-13, "crNoDrop"},    {-14, "crHSplit"},  {-15, "crVSplit"},
                               {-16, "crMultiDrag"}, {-17, "crSQLWait"},   {-18, "crNo"},      {-19, "crAppStart"},
                               {-20, "crHelp"},      {-21, "crHandPoint"}, {-22, "crSizeAll"}}};
    return map;
}

} // namespace vorn

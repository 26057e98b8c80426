/*
 * Builds a section frame from its class name. One static table pairs each name with a maker
 * function; CreateSectionFrame scans that table for the requested name, and SectionFrameClasses
 * lists the names in table order. Adding a section means adding its header and one entry to the
 * table. Names missing from the table produce no frame.
 */
#include "SectionFactory.h"

#include "S1FrameUnit.h"
#include "S2FrameUnit.h"
#include "S3FrameUnit.h"
#include "S4_UNIVERSALFrameUnit.h"
#include "S5FrameUnit.h"
#include "S6FrameUnit.h"
#include "S7FrameUnit.h"
#include "S8FrameUnit.h"
#include "S9FrameUnit.h"
#include "S10_1FrameUnit.h"
#include "S10_2FrameUnit.h"
#include "S11HEALFrameUnit.h"
#include "S11EDUXFrameUnit.h"
#include "S11WELFFrameUnit.h"
#include "S11CULTFrameUnit.h"
#include "S11FKSFrameUnit.h"
#include "S11RDMFrameUnit.h"
#include "S11TURFrameUnit.h"
#include "S12HEALFrameUnit.h"
#include "S12EDUXFrameUnit.h"
#include "S12WELFFrameUnit.h"
#include "S12CULTFrameUnit.h"
#include "S12TURFrameUnit.h"
#include "S13HEALFrameUnit.h"
#include "S13EDUX1FrameUnit.h"
#include "S13EDUX2FrameUnit.h"
#include "S13CULTFrameUnit.h"
#include "S13TURFrameUnit.h"
#include "S14HEALFrameUnit.h"
#include "S14CULTFrameUnit.h"
#include "S15CULTFrameUnit.h"
#include "S16CULTFrameUnit.h"

#include <QPair>
#include <functional>

namespace {

using Maker = TBaseFrame* (*)(QWidget*);

// Every section frame class, in the order of the passport's tabs.
const QList<QPair<QString, Maker>>& makers()
{
    // Each captureless lambda converts to the plain function pointer Maker. The table is a
    // function-local static, built once on first use and shared by both public functions. Its
    // order is the order that SectionFrameClasses reports.
    static const QList<QPair<QString, Maker>> list = {
        {QStringLiteral("TS1Frame"), [](QWidget* p) -> TBaseFrame* { return new TS1Frame(p); }},
        {QStringLiteral("TS2Frame"), [](QWidget* p) -> TBaseFrame* { return new TS2Frame(p); }},
        {QStringLiteral("TS3Frame"), [](QWidget* p) -> TBaseFrame* { return new TS3Frame(p); }},
        {QStringLiteral("TS4_UNIVERSALFrame"), [](QWidget* p) -> TBaseFrame* { return new TS4_UNIVERSALFrame(p); }},
        {QStringLiteral("TS5Frame"), [](QWidget* p) -> TBaseFrame* { return new TS5Frame(p); }},
        {QStringLiteral("TS6Frame"), [](QWidget* p) -> TBaseFrame* { return new TS6Frame(p); }},
        {QStringLiteral("TS7Frame"), [](QWidget* p) -> TBaseFrame* { return new TS7Frame(p); }},
        {QStringLiteral("TS8Frame"), [](QWidget* p) -> TBaseFrame* { return new TS8Frame(p); }},
        {QStringLiteral("TS9Frame"), [](QWidget* p) -> TBaseFrame* { return new TS9Frame(p); }},
        {QStringLiteral("TS10_1Frame"), [](QWidget* p) -> TBaseFrame* { return new TS10_1Frame(p); }},
        {QStringLiteral("TS10_2Frame"), [](QWidget* p) -> TBaseFrame* { return new TS10_2Frame(p); }},
        {QStringLiteral("TS11_HEALFrame"), [](QWidget* p) -> TBaseFrame* { return new TS11_HEALFrame(p); }},
        {QStringLiteral("TS11_EDUXFrame"), [](QWidget* p) -> TBaseFrame* { return new TS11_EDUXFrame(p); }},
        {QStringLiteral("TS11_WELFFrame"), [](QWidget* p) -> TBaseFrame* { return new TS11_WELFFrame(p); }},
        {QStringLiteral("TS11_CULTFrame"), [](QWidget* p) -> TBaseFrame* { return new TS11_CULTFrame(p); }},
        {QStringLiteral("TS11_FKSFrame"), [](QWidget* p) -> TBaseFrame* { return new TS11_FKSFrame(p); }},
        {QStringLiteral("TS11_RDMFrame"), [](QWidget* p) -> TBaseFrame* { return new TS11_RDMFrame(p); }},
        {QStringLiteral("TS11_TURFrame"), [](QWidget* p) -> TBaseFrame* { return new TS11_TURFrame(p); }},
        {QStringLiteral("TS12_HEALFrame"), [](QWidget* p) -> TBaseFrame* { return new TS12_HEALFrame(p); }},
        {QStringLiteral("TS12_EDUXFrame"), [](QWidget* p) -> TBaseFrame* { return new TS12_EDUXFrame(p); }},
        {QStringLiteral("TS12_WELFFrame"), [](QWidget* p) -> TBaseFrame* { return new TS12_WELFFrame(p); }},
        {QStringLiteral("TS12_CULTFrame"), [](QWidget* p) -> TBaseFrame* { return new TS12_CULTFrame(p); }},
        {QStringLiteral("TS12_TURFrame"), [](QWidget* p) -> TBaseFrame* { return new TS12_TURFrame(p); }},
        {QStringLiteral("TS13_HEALFrame"), [](QWidget* p) -> TBaseFrame* { return new TS13_HEALFrame(p); }},
        {QStringLiteral("TS13_EDUX_1Frame"), [](QWidget* p) -> TBaseFrame* { return new TS13_EDUX_1Frame(p); }},
        {QStringLiteral("TS13_EDUX_2Frame"), [](QWidget* p) -> TBaseFrame* { return new TS13_EDUX_2Frame(p); }},
        {QStringLiteral("TS13_CULTFrame"), [](QWidget* p) -> TBaseFrame* { return new TS13_CULTFrame(p); }},
        {QStringLiteral("TS13_TURFrame"), [](QWidget* p) -> TBaseFrame* { return new TS13_TURFrame(p); }},
        {QStringLiteral("TS14_HEALFrame"), [](QWidget* p) -> TBaseFrame* { return new TS14_HEALFrame(p); }},
        {QStringLiteral("TS14_CULTFrame"), [](QWidget* p) -> TBaseFrame* { return new TS14_CULTFrame(p); }},
        {QStringLiteral("TS15_CULTFrame"), [](QWidget* p) -> TBaseFrame* { return new TS15_CULTFrame(p); }},
        {QStringLiteral("TS16_CULTFrame"), [](QWidget* p) -> TBaseFrame* { return new TS16_CULTFrame(p); }},
    };
    // A reference to the static table, so no copy is made per call.
    return list;
}

} // namespace

// A linear scan with exact, case-sensitive comparison, where the first matching name wins. For an
// unknown name the result is nullptr and nothing is created, so callers must check it. The new
// frame gets the given parent.
TBaseFrame* CreateSectionFrame(const QString& className, QWidget* parent)
{
    for (const auto& [name, make] : makers())
        if (name == className)
            return make(parent);
    return nullptr;
}

QStringList SectionFrameClasses()
{
    // The names, in the table's order.
    QStringList names;
    for (const auto& entry : makers())
        names << entry.first;
    return names;
}

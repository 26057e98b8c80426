/*
 * Sets up a plain numeric list through the setup named TS12_EDUXFrame. Its exchange import runs
 * the base import and catches every exception thrown, so none reaches the caller.
 */
#include "S12EDUXFrameUnit.h"

TS12_EDUXFrame::TS12_EDUXFrame(QWidget* parent)
    : TPlainNumericListFrame(parent)
{
    SetUpPlainList(QStringLiteral("TS12_EDUXFrame"));
}

void TS12_EDUXFrame::ImportXml(const QString& value, int tableVersion, int pokVersion, int columnOrder, int additOrd,
                               const QString& additPokName, const QString& tableName, int tableOrd)
{
    try {
        TPlainNumericListFrame::ImportXml(value, tableVersion, pokVersion, columnOrder, additOrd, additPokName, tableName,
                                          tableOrd);
    } catch (...) {
    }
}


#pragma once
// Section 12 of the education branch: higher education institutions. One value per indicator (a plain numeric list).
#include "PlainNumericList.h"

class TS12_EDUXFrame : public TPlainNumericListFrame {
    Q_OBJECT
public:
    explicit TS12_EDUXFrame(QWidget* parent = nullptr);
    // The base import, with any failure escaping it discarded.
    void ImportXml(const QString& value, int tableVersion, int pokVersion, int columnOrder, int additOrd,
                   const QString& additPokName, const QString& tableName, int tableOrd) override;
};

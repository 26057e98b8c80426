#pragma once
// Hooks the report data module into the start-up: it is created last, after the
// main window, as the process-wide ReportData (called once, before the modules
// are created).
struct StartupModules;

void RegisterReportDataModule(StartupModules& modules);

#include "ReportOutput.h"

// The report exports' producer: a passport's workbook built by ReportData, without
// a wait window of its own (the exports show theirs around each report).
ReportProducerFor ReportDataProducer();

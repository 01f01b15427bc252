#pragma once

#include "Export/ExportManager.h"
#include "TestSupport.h"

/** Waits, bounded, until the export has ended, well or not, and logged its end: false on time-out.
    The export runs in child processes and threads; the manager's timer reports the end. */
inline bool waitForExportToEnd (ExportManager& manager, int timeoutMs = 120000)
{
    return TestSupport::pumpUntil (
        [&manager]
        {
            const auto state = manager.getState();
            return (state == ExportManager::Succeeded || state == ExportManager::Failed) &&
                   manager.getExportLog().getText().contains ("Export process ended");
        },
        timeoutMs);
}

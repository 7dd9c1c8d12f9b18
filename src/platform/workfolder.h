#pragma once

#include <QString>

// The one folder where the program keeps its temporary copies of the clinic's data (the database copy that
// a backup archives, the files a restore takes from an archive): "Temp" in the program folder, readable by
// its owner only. Each run works in a folder of its own inside it, held by a lock file while the run lives,
// so that what a killed run left can be told from what a running one uses.
namespace talvora::WorkFolder {

// The folder of this run, made (owner-only) on first use; "" with `why` set when it cannot be made.
QString runFolder(QString *why = nullptr);

// Removes what earlier runs left behind: the folders of runs that have ended, however they ended.
// The folders of runs still alive, here or on another workstation sharing the program folder, stay.
void clearLeftovers();

// The folder that holds the runs' folders.
QString root();

} // namespace talvora::WorkFolder

#pragma once
/// Where the data folder is not the device's own disk, stored files need a step to outlive the
/// program. In a web page the data folder is in memory, and each call copies it to the browser's
/// IndexedDB (in the background, after the calling frame; files are copied whole, so a copy holds
/// each file as it was after a completed write). Elsewhere there is nothing to do.
namespace zo {

/// Asks for the data folder to be kept: call after every completed write to a stored file.
void PersistStoredFiles();

}  // namespace zo

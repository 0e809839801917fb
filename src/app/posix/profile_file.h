// What the POSIX profile file offers its back-ends beyond the seam.
#pragma once

// Called with every write request before the file is written (the scripted back-end records
// it as an effect); null when nobody listens.
extern void (*profileWriteObserver)(const char* section, const char* key, const char* value);

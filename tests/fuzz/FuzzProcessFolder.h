#pragma once

#include <QString>

// The private folder of one fuzzing process, made on first use below $OLM_FUZZ_TMP (or /tmp)
// and removed when the process exits. TMPDIR points to it, so that the engine's temporary
// names are this process's own while other fuzzing processes run beside it.
QString FuzzProcessFolder();

// Reports a run that left files behind and ends the process, so that the fuzzer records the
// input as a finding.
[[noreturn]] void FailLeftFiles(const char* target);

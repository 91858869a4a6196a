#pragma once

namespace tavrine::platform {

// Makes each thread the program starts from now on cost little address
// space: on glibc a stack of 1 MiB instead of the 8 MiB that most systems
// give, and no memory arena of its own (64 MiB of address space each on
// 64-bit systems). Under an address-space limit (a cluster job's, ulimit -v)
// a worker then costs about its memory in use, and many more of them start.
// The workers allocate their decoders and buffers once and keep them, so a
// shared arena costs them no time. Nothing on Windows, whose threads commit
// their stacks as they grow and share one heap. For the programs only: it
// changes the whole process, which a library must not do to its caller's.
void keep_threads_small();

}  // namespace tavrine::platform

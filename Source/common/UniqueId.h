#pragma once

// Process-wide increasing ids, starting at 1, handed out under a lock.
int nextUniqueId();

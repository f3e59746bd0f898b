#pragma once

// How long a test waits for an event that must come (a statement seen on the
// server, rows arrived, a lock taken): the wait ends as soon as it comes, so
// the limit only matters on a slow or loaded machine, or a sanitizer build.
constexpr int eventLimit = 60000;

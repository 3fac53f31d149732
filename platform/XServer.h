#pragma once

// The connection to the X server the application runs on.
namespace XServer {

// Returns once the server has carried out every request sent so far, so a
// window hidden before the call is unmapped after it.
void sync();

} // namespace XServer

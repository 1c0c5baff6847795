#pragma once
// The reefdash-rankd command line: serving (the default), "sign" (prints a signed request body
// for manual testing) and "admin" (export, hide, unhide, delete, rebuild on a store).
namespace rankd {

int RunRankd(int argc, char** argv);

}  // namespace rankd

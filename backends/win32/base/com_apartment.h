#pragma once

#include <objbase.h>

namespace win32 {

// The calling thread's single-threaded COM apartment, for the shell's objects and ShellExecuteW.
class ComApartment {
  public:
    // The shell recommends disabling OLE1 DDE for threads that call ShellExecuteW.
    ComApartment() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComApartment() {
        // Every successful call, S_FALSE ("already initialised") included, needs its matching uninitialise.
        if (SUCCEEDED(result_)) ::CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    bool Entered() const { return SUCCEEDED(result_); }

  private:
    HRESULT result_;
};

}  // namespace win32

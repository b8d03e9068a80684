#pragma once

#include <objbase.h>

#include <utility>

namespace win32 {

// Owns one reference to a COM object and releases it when it goes out of scope.
template <typename Interface>
class ComPtr {
  public:
    ComPtr() = default;
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            Reset();
            pointer_ = std::exchange(other.pointer_, nullptr);
        }
        return *this;
    }

    Interface* Get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

    // For a creation function's out parameter; drops the current reference first.
    void** ReceiveVoid() {
        Reset();
        return reinterpret_cast<void**>(&pointer_);
    }

    // Creates an in-process object and asks it for this interface.
    HRESULT CreateInstance(REFCLSID classId) {
        return ::CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, __uuidof(Interface), ReceiveVoid());
    }

    // Asks the same object for another of its interfaces.
    template <typename Other>
    HRESULT QueryInterface(ComPtr<Other>& other) const {
        if (pointer_ == nullptr) return E_POINTER;
        return pointer_->QueryInterface(__uuidof(Other), other.ReceiveVoid());
    }

    void Reset() {
        if (pointer_ != nullptr) pointer_->Release();
        pointer_ = nullptr;
    }

  private:
    Interface* pointer_ = nullptr;
};

}  // namespace win32

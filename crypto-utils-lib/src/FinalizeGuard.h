#pragma once

// Calls C_Finalize when the scope ends. Made right after an operation's own successful
// C_Initialize, so the library is finalised on every later exit path.
class FinalizeGuard {
public:
    FinalizeGuard() noexcept = default;
    ~FinalizeGuard();

    FinalizeGuard(FinalizeGuard&& other) noexcept;
    FinalizeGuard& operator=(FinalizeGuard&& other) noexcept;
    FinalizeGuard(const FinalizeGuard&) = delete;
    FinalizeGuard& operator=(const FinalizeGuard&) = delete;

private:
    void finalize() noexcept;

    bool m_armed = true;
};

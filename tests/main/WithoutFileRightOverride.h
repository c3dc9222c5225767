#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

/// For as long as it lives, the test process is held to the permission bits of
/// files and folders as an ordinary account is: the privileges that let an
/// administrator write any file (and read any folder) leave the effective set
/// and come back at the end. They stay permitted, so taking them back needs
/// nothing. In a process without them this does nothing.
class WithoutFileRightOverride {
public:
    WithoutFileRightOverride() {
        if (!Read(mSaved)) return;
        Data lowered[2] = {mSaved[0], mSaved[1]};
        lowered[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
        lowered[CAP_TO_INDEX(CAP_DAC_READ_SEARCH)].effective &= ~CAP_TO_MASK(CAP_DAC_READ_SEARCH);
        mLowered = Write(lowered);
    }
    ~WithoutFileRightOverride() {
        if (mLowered) Write(mSaved);
    }
    WithoutFileRightOverride(const WithoutFileRightOverride&) = delete;
    WithoutFileRightOverride& operator=(const WithoutFileRightOverride&) = delete;

private:
    using Data = __user_cap_data_struct;
    static bool Read(Data (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool Write(Data (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    Data mSaved[2]{};
    bool mLowered{false};
};

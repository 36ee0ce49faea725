#pragma once

#include "core/filechooser.h"

#include <cstdio>

namespace hemu::cli {

/// A long command's progress lines on stderr, so that stdout carries its summary alone.
class StderrProgress : public NullProgress
{
public:
    void line(const QString &text) override
    {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        std::fflush(stderr);
    }
};

} // namespace hemu::cli

#include "util/FileFaults.h"

namespace {
FileFaultInjection::Hook& installedHook()
{
    static FileFaultInjection::Hook hook;
    return hook;
}
} // namespace

bool fileStepRefused(FileStep step, const QString& path)
{
    const FileFaultInjection::Hook& hook = installedHook();
    return hook && hook(step, path);
}

FileFaultInjection::FileFaultInjection(const Hook& hook)
{
    installedHook() = hook;
}

FileFaultInjection::FileFaultInjection(FileStep step, const QString& pathEnd)
    : FileFaultInjection(
        [step, pathEnd](FileStep s, const QString& path) { return s == step && path.endsWith(pathEnd); })
{
}

FileFaultInjection::~FileFaultInjection()
{
    installedHook() = {};
}

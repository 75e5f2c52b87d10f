#pragma once

#include "gobjects/RGObject.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

// The record the object writes for the target window.
inline QByteArray recordOf(RGObject& object, RWindow* target)
{
    char* data = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&data, &size);
    object.save(file, target);
    std::fclose(file);
    QByteArray record(data, static_cast<int>(size));
    std::free(data);
    return record;
}

#pragma once

// The static resources of the GTSPP reader: they live as long as an importer of the format.
// The reader itself is made by a later stage.
class RGtsppFileReader
{
public:
    static void createGtsppResources() { resources = true; }
    static void deleteGtsppResources() { resources = false; }
    static bool hasGtsppResources() { return resources; }

private:
    static inline bool resources = false;
};

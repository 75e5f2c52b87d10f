#pragma once

// The static resources of the GOSUD reader: they live as long as an importer of the format.
// The reader itself is made by a later stage.
class RGosudFileReader
{
public:
    static void createGosudResources() { resources = true; }
    static void deleteGosudResources() { resources = false; }
    static bool hasGosudResources() { return resources; }

private:
    static inline bool resources = false;
};

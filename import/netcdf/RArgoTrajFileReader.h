#pragma once

// The static resources of the Argo trajectory reader: they live as long as an importer of the format.
// The reader itself is made by a later stage.
class RArgoTrajFileReader
{
public:
    static void createArgoTrajResources() { resources = true; }
    static void deleteArgoTrajResources() { resources = false; }
    static bool hasArgoTrajResources() { return resources; }

private:
    static inline bool resources = false;
};

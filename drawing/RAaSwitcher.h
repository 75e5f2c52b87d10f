#pragma once

class QPainter;

// Switches a painter's antialiasing for one drawing step and restores what it found when it ends.
class RAaSwitcher
{
public:
    // A null painter is left alone.
    RAaSwitcher(QPainter* painter, bool on);
    RAaSwitcher(const RAaSwitcher&) = delete;
    RAaSwitcher& operator=(const RAaSwitcher&) = delete;
    ~RAaSwitcher();

    // For a painter that becomes known later; a switch made before is still undone at the end.
    void doSwitch(QPainter* painter, bool on);

private:
    QPainter* painter = nullptr;
    bool found = false;
    bool switched = false;
};

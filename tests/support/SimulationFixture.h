#pragma once
// The physics scene alone: the physics stage's world and eight objects, stepped one playing frame
// at a time with a chosen frame time. No window, no graphics, no other start-up stage.
#include "game/Scene.h"
#include "game/Simulation.h"
#include "input/InputState.h"
#include "input/RawInput.h"
#include "platform/headless/Headless.h"
#include "shell/DebugConsole.h"
#include "shell/GameConfig.h"
#include <gtest/gtest.h>

class SimulationFixture : public ::testing::Test {
protected:
    SimulationFixture()
    {
        headless::Reset();
        InitPhysics(simulation, nullptr, followedIndex, console);
    }

    // One frame as the main loop runs it while playing, input frame closed at its end.
    void Step(double dt)
    {
        UpdateSimulation(simulation, input, config, followedIndex, dt, view);
        CloseInputFrame(input);
    }

    SceneObject& Object(size_t index) { return *simulation.sceneObjects[index]; }

    Simulation simulation;
    InputState input;
    GameConfig config;
    DebugConsole console;   // disabled: the stage's lines go nowhere
    int32_t followedIndex = 0;
    Mat4 view = Identity();
};

#pragma once
// A named object of the scene and the rigid body that moves it.
#include "graphics/Matrix.h"
#include <btBulletDynamicsCommon.h>
#include <memory>

struct alignas(16) SceneObject {
    btDiscreteDynamicsWorld* world = nullptr;   // not owned
    Mat4 startMatrix;                           // the pose right after the body was added
    const char* name = "";
    float mass = 0.0f;                          // 0: fixed (static or kinematic)
    btCollisionShape* shape = nullptr;          // not owned; the cubes share one
    std::unique_ptr<btDefaultMotionState> motionState;
    btVector3 localInertia{0, 0, 0};
    std::unique_ptr<btRigidBody> body;
    btTransform previousTransform;              // last pose seen by measureKinematicVelocity

    // The motion state's pose as a row-vector world matrix (p · M): rows 0-2 hold the basis
    // columns, row 3 the origin. Interpolated between ticks for dynamic bodies.
    Mat4 worldMatrix() const;
    Vec3 position() const;   // row 3 of worldMatrix
    // The inverse mapping, set on the body and on its motion state; column 3 is ignored.
    void setWorldMatrix(const Mat4& m);
    void resetToStart();
    // The velocity of a pose the program moves itself, from its displacement over dt.
    btVector3 measureKinematicVelocity(double dt);
};

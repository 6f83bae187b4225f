#include "game/SceneObject.h"
#include "game/BulletVector.h"

Mat4 SceneObject::worldMatrix() const
{
    btTransform pose;
    motionState->getWorldTransform(pose);
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3& origin = pose.getOrigin();
    Mat4 m;
    for (int i = 0; i < 3; ++i) {
        m.m[i][0] = basis[0][i];
        m.m[i][1] = basis[1][i];
        m.m[i][2] = basis[2][i];
        m.m[i][3] = 0.0f;
    }
    m.m[3][0] = origin.x();
    m.m[3][1] = origin.y();
    m.m[3][2] = origin.z();
    m.m[3][3] = 1.0f;
    return m;
}

Vec3 SceneObject::position() const
{
    btTransform pose;
    motionState->getWorldTransform(pose);
    return ToVec3(pose.getOrigin());
}

void SceneObject::setWorldMatrix(const Mat4& m)
{
    btTransform pose;
    pose.getBasis().setValue(m.m[0][0], m.m[1][0], m.m[2][0],
                             m.m[0][1], m.m[1][1], m.m[2][1],
                             m.m[0][2], m.m[1][2], m.m[2][2]);
    pose.setOrigin(btVector3(m.m[3][0], m.m[3][1], m.m[3][2]));
    body->setWorldTransform(pose);
    motionState->setWorldTransform(pose);
}

void SceneObject::resetToStart()
{
    body->clearForces();
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    setWorldMatrix(startMatrix);
    // Wakes a sleeping dynamic body; static, kinematic and never-sleeping ones are left alone.
    body->activate(false);
}

btVector3 SceneObject::measureKinematicVelocity(double dt)
{
    const float step = static_cast<float>(dt);
    // Two frames in one millisecond give dt = 0: that frame shows no displacement to measure,
    // so the body keeps the velocity it has rather than taking an infinite or NaN one.
    if (!(step > 0.0f))
        return body->getLinearVelocity();
    btTransform pose;
    motionState->getWorldTransform(pose);
    const btVector3 velocity = (pose.getOrigin() - previousTransform.getOrigin()) * (1.0f / step);
    previousTransform = pose;
    body->setLinearVelocity(velocity);
    return velocity;
}

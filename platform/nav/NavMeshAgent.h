#pragma once
// Walks its object over the world's navigation mesh: plans a straight path to a destination,
// speeds up to `speed`, turns toward where it is going, and stops within `stoppingDistance` of the
// end. Moves in scaled time on the every-frame pass, so a time scale of 0 freezes it. Agents do not
// steer around each other. Main thread only.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace bd {

class NavMesh;

class NavMeshAgent final : public Component {
public:
    // Set by scenes and scripts.
    float speed = 3.5f;             // m/s
    float acceleration = 8.0f;      // m/s²
    float angularSpeed = 120.0f;    // deg/s
    float stoppingDistance = 0.0f;  // m
    float radius = 0.5f;            // the mesh is baked for one radius; kept for the scripts that read it
    float height = 2.0f;
    bool autoBraking = true;        // slow down so as to stop at the end rather than overshoot and halt
    bool isStopped = false;         // stands still, keeping its path
    // Where the current path ends: the reachable point nearest the requested one. Writing it from
    // outside (a scene file, the driver) asks for a new path on the next frame.
    Vec3 destination;

    // Read back every frame.
    float remainingDistance = 0;    // along the rest of the path
    bool hasPath = false;
    bool pathPending = false;       // paths are planned at once, so never true
    int pathStatus = 0;             // a NavPathStatus: 0 complete, 1 partial, 2 invalid

    // Plans at once. False, with an error line, when the agent is not on a mesh or no path starts.
    // Calling it every frame with a moving target keeps the agent's speed: only the path changes.
    bool SetDestination(Vec3 target);
    // Moves onto the mesh point nearest `position`, dropping the path.
    bool Warp(Vec3 position);
    void ResetPath();
    bool IsOnNavMesh() const { return onMesh_; }
    Vec3 Velocity() const { return velocity_; }
    // The corners still ahead, ending at `destination`.
    std::vector<Vec3> RemainingCorners() const;

    void OnEnable() override;
    void OnFrame() override;
    void OnDisable() override;

    // The world's mesh was replaced: get onto the new one.
    void MeshChanged();

private:
    const NavMesh* Mesh() const;
    bool Snap();
    float RemainingFrom(Vec3 position) const;
    void ReportNotOnMesh(const char* what);
    void FinishPath();   // keeps pathStatus: scripts read how the last path ended

    std::vector<Vec3> corners_;   // the planned straight path; corners_[next_] is the next to reach
    size_t next_ = 0;
    float currentSpeed_ = 0;
    Vec3 velocity_;
    Vec3 requested_;              // the last target asked for, to skip re-planning to the same point
    Vec3 destinationWritten_;     // `destination` as this agent last wrote it
    bool onMesh_ = false;
};

}  // namespace bd
